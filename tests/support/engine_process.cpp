/*
 * Runs an engine as a child process and exchanges text lines with it over two pipes or a
 * pseudo-terminal. A start call creates the descriptors and spawns the command; after that, sends
 * write to one descriptor, while reads collect bytes from the other in a buffer shared by the
 * reading methods and hand them out line by line. Closing the input and waiting for the exit come
 * last, and the destructor does both if the test has not. Free helpers choose the command, adapt
 * paths for Wine, measure the child's mapped memory and synchronise with isready.
 */
#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

// The steady clock does not jump when the system time is set, so deadlines built from it hold;
// only differences between two readings mean anything.
static int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The variable's text is split at white space with no quoting, so a path containing a blank would
// become two words. Unset or empty, it gives way to the built binary.
std::vector<std::string> engine_command() {
    const char* text = std::getenv("VELDOR_ENGINE_COMMAND");
    if (!text || !*text) return {VELDOR_BINARY};
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// For a Wine command, turns a colon-separated list of absolute Unix paths into Windows form:
// "/a/b:/c" becomes "Z:\a\b;Z:\c". A slash at the start or right after a written ';' opens a new
// path and gets the drive; other slashes just turn round.
std::string engine_paths(const std::string& paths) {
    const std::string program = engine_command()[0];
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare program name is
    // kept whole.
    const std::string name = program.substr(program.find_last_of('/') + 1);
    if (name.rfind("wine", 0) != 0) return paths;
    std::string converted;
    for (const char c : paths) {
        if (c == '/' && (converted.empty() || converted.back() == ';'))
            converted += "Z:\\";
        else
            converted += c == '/' ? '\\' : c == ':' ? ';' : c;
    }
    return converted;
}

// Starts the command with the given descriptors as its standard input and
// output, SIGPIPE at its default when default_sigpipe is set; the child's
// pid, or -1.
static pid_t spawn(const std::vector<std::string>& command, int input, int output, bool default_sigpipe) {
    if (command.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, and start() ignores SIGPIPE in this process, so
    // the child would inherit that unless it is reset here.
    if (default_sigpipe) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    // The pointers borrow the strings of command, which outlive the spawn call; the list must end
    // in a null pointer.
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The command's first word is looked up on the PATH like a shell does.
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool EngineProcess::start(const std::vector<std::string>& command, bool default_sigpipe) {
    // A write to an engine that has already exited must fail, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    // Close-on-exec keeps the parent's pipe ends out of the child. If the engine held a copy of
    // its own input's write end, it would never see end of file after close_input().
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return false;
    }
    // Once the child has its copies, the parent drops the two ends it does not use; while it held
    // the output's write end, a read would not report end of file after the engine exits.
    pid = spawn(command, in_pipe[0], out_pipe[1], default_sigpipe);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    to_engine = in_pipe[1];
    from_engine = out_pipe[0];
    return pid > 0;
}

bool EngineProcess::start_on_terminal(const std::vector<std::string>& command) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int terminal = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (terminal < 0) {
        ::close(master);
        return false;
    }
    // Typed lines end in CR LF and arrive so: a POSIX terminal ends a line at
    // the line feed, a Windows console at the carriage return (Enter).
    termios settings;
    if (tcgetattr(terminal, &settings) == 0) {
        settings.c_iflag &= ~tcflag_t(ICRNL);
        tcsetattr(terminal, TCSANOW, &settings);
    }
    pid = spawn(command, terminal, terminal, false);
    ::close(terminal);
    to_engine = master;
    // A second descriptor for the same terminal lets close_input() and close_output() each close
    // their own.
    from_engine = dup(master);
    on_terminal = true;
    return pid > 0;
}

// A terminal line as it reads on the screen: without carriage returns, with
// the escape sequences a console may be drawn with taken out and a cursor
// step forward as the blank it leaves, and without the "^J" that shows a
// typed line feed (Wine draws its console so).
static std::string terminal_text(const std::string& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\r') continue;
        if (line.compare(i, 2, "^J") == 0) {
            ++i;
            continue;
        }
        if (line.compare(i, 2, "\x1b[") == 0) {
            // The parameter starts after the bracket, and i stops on the sequence's final letter,
            // which the loop's own step then skips. "ESC[3C" yields three blanks; "ESC[C" has no
            // number, atoi gives 0, and max makes it one.
            const size_t start = i + 2;
            i = start;
            while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
            if (i < line.size() && line[i] == 'C') text.append(std::max(1, std::atoi(line.c_str() + start)), ' ');
            continue;
        }
        text += line[i];
    }
    return text;
}

EngineProcess::~EngineProcess() {
    close_input();
    if (pid > 0 && exit_status == -1) wait_exit(5000);
    close_output();
}

// A write may take only part of the bytes, so it repeats from where the last one stopped; false
// means some of them may already have been sent.
bool EngineProcess::send_raw(const std::string& bytes) {
    size_t done = 0;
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

// Buffered lines are served before the clock is looked at, so a timeout of 0 still returns a
// complete line already read. A partial line stays in unread for the next call. False means
// timeout, end of file or a read error.
bool EngineProcess::read_line(std::string& line, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        size_t end = unread.find('\n');
        if (end != std::string::npos) {
            line = unread.substr(0, end);
            unread.erase(0, end + 1);
            if (on_terminal) line = terminal_text(line);
            return true;
        }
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
    while (read_line(line, int(std::max<int64_t>(deadline - now_ms(), 0)))) {
        lines.push_back(line);
        if (line == wanted || (prefix && line.rfind(wanted, 0) == 0)) return lines;
    }
    ADD_FAILURE() << "no line \"" << wanted << "\" from the engine; it printed " << lines.size() << " lines"
                  << (lines.empty() ? "" : ", the last: \"" + lines.back() + "\"");
    return lines;
}

// The quiet time starts afresh for each line, so a steadily printing engine can keep this going
// far longer than quiet_ms.
std::vector<std::string> EngineProcess::read_available(int quiet_ms) {
    std::vector<std::string> lines;
    std::string line;
    while (read_line(line, quiet_ms)) lines.push_back(line);
    return lines;
}

// Returns the exit code, -2 if a signal ended the engine, or -1 if it had to be killed or waiting
// failed. Once reaped, pid becomes -1 and later calls return the stored status.
int EngineProcess::wait_exit(int timeout_ms) {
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
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return exit_status;
}

// Sums the sizes of the process's mappings, leaving out those with no access rights, which only
// reserve addresses. A range 00400000-00452000 spans 0x52000 bytes and adds 328. An unreadable
// maps file gives 0.
long accessible_kb(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    long kb = 0;
    std::string range, permissions, rest;
    while (maps >> range >> permissions) {
        std::getline(maps, rest);
        if (permissions.compare(0, 3, "---") == 0) continue;
        unsigned long start = 0, end = 0;
        char dash;
        std::istringstream(range) >> std::hex >> start >> dash >> end;
        kb += long((end - start) >> 10);
    }
    return kb;
}

std::vector<std::string> sync_engine(EngineProcess& engine) {
    engine.send("isready");
    std::vector<std::string> lines = engine.read_until("readyok");
    if (!lines.empty()) lines.pop_back();
    return lines;
}
