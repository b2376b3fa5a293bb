/*
 * Runs an engine as a child process with one pipe to its standard input and another from its
 * standard output. Bytes read are collected in unread and handed out as whole lines, so a chunk
 * holding several lines serves several calls. Waits for output or exit are bounded by deadlines,
 * so a silent engine gives a failed read or a kill instead of a hung test. A successful start must
 * come before sending or reading, and the destructor ends and reaps a child still running.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

// The steady clock keeps deadlines right when the system time is changed.
static int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool EngineProcess::start(const char* path, bool default_sigpipe) {
    // A write to an engine that has already exited must fail, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2];
    // Close-on-exec keeps the raw pipe ends out of the child; if it inherited the writing end of
    // its own input, close_input could never signal end of input. The dup2 copies on 0 and 1 lack
    // the flag and stay open.
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, so the default has to be requested explicitly.
    if (default_sigpipe) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    char* argv[] = {const_cast<char*>(path), nullptr};
    int failed = posix_spawn(&pid, path, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    to_engine = in_pipe[1];
    from_engine = out_pipe[0];
    // With pid at -1, the destructor skips the wait and just closes the pipe ends.
    if (failed) pid = -1;
    return !failed;
}

EngineProcess::~EngineProcess() {
    // Closing the input first lets an engine waiting for commands see the end and leave by itself;
    // its output stays open until it is gone.
    close_input();
    if (pid > 0 && exit_status == -1) wait_exit(5000);
    close_output();
}

bool EngineProcess::send_raw(const std::string& bytes) {
    size_t done = 0;
    // A pipe may accept only part of the bytes, so the loop resumes after those written.
    while (done < bytes.size()) {
        ssize_t n = ::write(to_engine, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool EngineProcess::send(const std::string& line) { return send_raw(line + "\n"); }

void EngineProcess::close_input() {
    if (to_engine >= 0) ::close(to_engine);
    to_engine = -1;
}

void EngineProcess::close_output() {
    if (from_engine >= 0) ::close(from_engine);
    from_engine = -1;
}

bool EngineProcess::read_line(std::string& line, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        size_t end = unread.find('\n');
        if (end != std::string::npos) {
            line = unread.substr(0, end);
            unread.erase(0, end + 1);
            return true;
        }
        // Checked only after the buffer, so a complete line already received is returned even with
        // a time-out of 0.
        int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd request = {from_engine, POLLIN, 0};
        int ready = poll(&request, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[65536];
        ssize_t n = ::read(from_engine, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        unread.append(chunk, size_t(n));
    }
}

std::vector<std::string> EngineProcess::read_until(const std::string& wanted, bool prefix, int timeout_ms) {
    std::vector<std::string> lines;
    int64_t deadline = now_ms() + timeout_ms;
    std::string line;
    // One deadline covers the whole call: with 30000 ms and 12000 used, the next line gets 18000.
    while (read_line(line, int(std::max<int64_t>(deadline - now_ms(), 0)))) {
        lines.push_back(line);
        if (line == wanted || (prefix && line.rfind(wanted, 0) == 0)) return lines;
    }
    ADD_FAILURE() << "no line \"" << wanted << "\" from the engine; it printed " << lines.size() << " lines"
                  << (lines.empty() ? "" : ", the last: \"" + lines.back() + "\"");
    return lines;
}

std::vector<std::string> EngineProcess::read_available(int quiet_ms) {
    std::vector<std::string> lines;
    std::string line;
    while (read_line(line, quiet_ms)) lines.push_back(line);
    return lines;
}

int EngineProcess::wait_exit(int timeout_ms) {
    // Once reaped, the pid is -1 and later calls return the stored status.
    if (pid <= 0) return exit_status;
    int64_t deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (now_ms() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = -1;
            exit_status = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
    // An exit code of 3 gives 3; death by SIGSEGV gives -2.
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return exit_status;
}

std::vector<std::string> sync_engine(EngineProcess& engine) {
    engine.send("isready");
    std::vector<std::string> lines = engine.read_until("readyok");
    if (!lines.empty()) lines.pop_back();
    return lines;
}
