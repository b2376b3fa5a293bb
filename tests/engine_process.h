// A child engine process driven over pipes, for end-to-end tests: write
// lines to its standard input, read its output lines with time-outs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct EngineProcess {
    pid_t pid = -1;
    int to_engine = -1;    // the engine's standard input
    int from_engine = -1;  // the engine's standard output
    std::string unread;    // bytes received but not yet returned as lines
    int exit_status = -1;  // once it has been reaped

    // Starts the binary (the engine under test by default); false on failure.
    // The engine inherits the test's disposition of SIGPIPE (ignored) unless
    // default_sigpipe is set, as when a shell starts it.
    bool start(const char* path = VELDOR_BINARY, bool default_sigpipe = false);
    // Closes the reading end of the engine's standard output.
    void close_output();
    ~EngineProcess();

    // Writes text and a line feed. False when the engine no longer reads.
    bool send(const std::string& line);
    // Writes bytes exactly as given.
    bool send_raw(const std::string& bytes);
    // Closes the engine's standard input: the end of input.
    void close_input();

    // The next output line without its line feed; false on time-out or end of output.
    bool read_line(std::string& line, int timeout_ms = 10000);
    // Reads lines until one equals the given one (or starts with it, when
    // prefix is set); returns every line read, that one last. Fails the
    // current test on time-out.
    std::vector<std::string> read_until(const std::string& wanted, bool prefix = false, int timeout_ms = 30000);
    // Every line that arrives within quiet_ms of the previous one (or of the call).
    std::vector<std::string> read_available(int quiet_ms = 200);

    // Waits for the process to end; its exit status, or -1 (and the process
    // is killed) when it is still running after timeout_ms, or -2 when it
    // died from a signal.
    int wait_exit(int timeout_ms = 10000);
};

// Sends "isready" and reads up to "readyok"; returns the lines before it.
std::vector<std::string> sync_engine(EngineProcess& engine);
