#include "uci/commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/cpu.h"
#include "platform/name.h"
#include "platform/output.h"
#include "uci/bench.h"
#include "uci/debug_log.h"
#include "uci/examine.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

void print_banner() {
    // __DATE__ already pads a one-digit day with a blank.
    write_text("Veldor 0.09\n" __DATE__ " " __TIME__
               "\n"
               "a UCI chess engine by the Veldor team\n");
}

// The options keep their values: a GUI may send "uci" again at any time.
void reply_uci() {
    cpu_count = processor_count();
    write_text(
        "id name Veldor 0.09\n"
        "id author the Veldor team\n"
        "id version 0.09\n"
        "id language C++20\n"
        "id platform " PLATFORM_NAME "\n");
    // The threads the next search will use.
    char threads[32];
    std::snprintf(threads, sizeof threads, "id threads %d", search_thread_count());
    write_line(threads);
    print_option_lines();
    write_text("uciok\n");
}

static bool starts_with(const char* line, const char* word) { return !std::strncmp(line, word, std::strlen(word)); }

// "setoption" and "ucinewgame" lines that came during a search, in their
// order; they act once it has ended. Static: the poll that stores them runs
// inside the search, whose frames may be left by the abort jump.
static std::vector<std::string> deferred_lines;

static void run_deferred_lines() {
    std::vector<std::string> lines;
    lines.swap(deferred_lines);
    for (std::string& line : lines) dispatch_command(line.data());
}

// The commands that act whether or not a search runs; true when the line was one.
static bool dispatch_at_any_time(char* line) {
    if (!std::strcmp(line, "ponderhit")) {
        ponder_hit();
    } else if (!std::strcmp(line, "quit")) {
        std::exit(0);
    } else if (!std::strcmp(line, "stop")) {
        abort_search();
    } else if (!std::strcmp(line, "isready")) {
        // A new table is faulted in here, off the clock: a GUI waits for
        // "readyok" before its first search. Not a table a search has used:
        // this "isready" may have come with "stop", and the idle time after
        // the search faults in the rest anyway.
        if (!searching && !tt_in_use()) tt_fault_in();
        write_line("readyok");
    } else if (!std::strcmp(line, "ucinewgame")) {
        // A search ends first; the reset comes once it has.
        if (searching) {
            deferred_lines.emplace_back(line);
            abort_search();
        }
        new_game();
        tt_fault_in();
    } else {
        return false;
    }
    return true;
}

// Commands that set up or examine the position, which the search holds.
static bool needs_idle_engine(const char* line) {
    return starts_with(line, "go") || starts_with(line, "position") || !std::strcmp(line, "d") ||
        !std::strcmp(line, "eval");
}

// One line, so that a GUI or a user learns why nothing came back.
static void say_ignored(const char* line) {
    const char* end = std::strpbrk(line, " \t");
    const int length = end ? int(end - line) : int(std::strlen(line));
    char text[96];
    std::snprintf(text, sizeof text, "%.*s ignored during a search", length < 32 ? length : 32, line);
    write_info_string(text);
}

// UCI allows any run of white space between words: blanks, tabs and stray
// carriage returns become one blank, and none is left at either end, so
// every command reads its words one blank apart.
static void tidy_blanks(char* line) {
    char* out = line;
    for (const char* in = line; *in; ++in) {
        if (*in != ' ' && *in != '\t' && *in != '\r')
            *out++ = *in;
        else if (out != line && out[-1] != ' ')
            *out++ = ' ';
    }
    if (out != line && out[-1] == ' ') --out;
    *out = '\0';
}

void dispatch_command(char* line) {
    tidy_blanks(line);
    if (dispatch_at_any_time(line)) return;
    if (searching) {
        // A GUI should not change options while the engine thinks; those
        // that do still get them, once the search is over.
        if (starts_with(line, "setoption")) deferred_lines.emplace_back(line);
        if (needs_idle_engine(line)) say_ignored(line);
        return;
    }
    if (starts_with(line, "setoption")) {
        set_option(line);
    } else if (starts_with(line, "go")) {
        // The search reads further lines into the reader's buffer, so the
        // line is not looked at again.
        go_command(line);
        run_deferred_lines();
    } else if (starts_with(line, "position")) {
        // The text after "position " (nothing when the line ends right after the word).
        parse_position(line[8] ? line + 9 : line + 8);
    } else if (starts_with(line, "bench") && (line[5] == '\0' || line[5] == ' ')) {
        bench_command(line + 5);
    } else if (!std::strcmp(line, "uci")) {
        reply_uci();
    } else if (!std::strcmp(line, "d")) {
        print_board();
    } else if (!std::strcmp(line, "eval")) {
        print_evaluation_command();
    }
}

void read_and_dispatch() {
    char* line = read_line();
    if (!line) std::exit(0);  // end of input: as "quit"
    log_input_line(line);
    dispatch_command(line);
}
