// A child engine process driven over pipes (or a terminal), for end-to-end tests: write
// lines to its standard input, read its output lines with time-outs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The command that starts the engine under test: VELDOR_BINARY, or the
// blank-separated words of the environment variable VELDOR_ENGINE_COMMAND
// when it is set, so that the same tests drive another build of the engine
// ("wine build-win/bin/veldor.exe").
std::vector<std::string> engine_command();

// Paths of this machine as the engine under test is given them: under Wine
// each a Windows path on drive Z:, Wine's name for the machine's root
// ("/srv/tables" is "Z:\srv\tables"), and a list of them (':' between) joined by ';'.
std::string engine_paths(const std::string& paths);

struct EngineProcess {
    pid_t pid = -1;
    int to_engine = -1;  // the engine's standard input
    int from_engine = -1;  // the engine's standard output
    std::string unread;  // bytes received but not yet returned as lines
    int exit_status = -1;  // once it has been reaped
    bool on_terminal = false;

    // Starts the command (the engine under test by default); false on failure.
    // The engine inherits the test's disposition of SIGPIPE (ignored) unless
    // default_sigpipe is set, as when a shell starts it.
    bool start(const std::vector<std::string>& command = engine_command(), bool default_sigpipe = false);
    // Starts it with a terminal as its standard input and output, as when a
    // person types the commands: the lines read come without the terminal's
    // carriage returns and escape sequences, and with the echo of each line sent.
    bool start_on_terminal(const std::vector<std::string>& command = engine_command());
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

// Memory the process can reach, in kB: the sum of its mappings that allow
// any access. Address space held without access does not count: Wine keeps
// a released block that way.
long accessible_kb(pid_t pid);
