#include "uci/commands.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/castling.h"
#include "engine/game.h"
#include "engine/limits.h"
#include "engine/poll.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "platform/cpu.h"
#include "platform/name.h"
#include "platform/output.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "uci/bench.h"
#include "uci/debug_log.h"
#include "uci/examine.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/position_cmd.h"
#include "uci/report.h"


void print_banner() {
    // __DATE__ already pads a one-digit day with a blank.
    write_text("Veldor 0.09\n" __DATE__ " " __TIME__ "\n"
               "a UCI chess engine by the Veldor team\n");
}

// The range of the Hash option, in MB.
constexpr int MIN_HASH_MB = 4;
constexpr int MAX_HASH_MB = 16384;

// The options keep their values: a GUI may send "uci" again at any time.
void reply_uci() {
    cpu_count = processor_count();
    write_text("id name Veldor 0.09\n"
               "id author the Veldor team\n"
               "id version 0.09\n"
               "id language C++20\n"
               "id platform " PLATFORM_NAME "\n");
    // The threads the next search will use.
    char options[1024];
    std::snprintf(options, sizeof options,
                  "id threads %d\n"
                  "option name Hash type spin default 128 min %d max %d\n"
                  "option name Ponder type check default false\n"
                  "option name Move on Ponderhit type combo default Sometimes var Never var Sometimes var Always\n"
                  "option name Threads type spin default 1 min 1 max %d\n"
                  "option name Move Overhead type spin default 0 min 0 max %d\n"
                  "option name MultiPV type spin default 1 min 1 max %d\n"
                  "option name UCI_LimitStrength type check default false\n"
                  "option name UCI_Elo type spin default %d min %d max %d\n"
                  "option name Skill Level type spin default %d min 0 max %d\n"
                  "option name Level Seed type spin default 0 min 0 max %d\n"
                  "option name Clear Hash type button\n"
                  "option name UCI_ShowWDL type check default false\n"
                  "option name UCI_Chess960 type check default false\n"
                  "option name Debug Log File type string default <empty>\n",
                  search_thread_count(), MIN_HASH_MB, MAX_HASH_MB, MAX_SEARCH_THREADS, MAX_MOVE_OVERHEAD, MAX_MULTIPV,
                  MAX_ELO, MIN_ELO, MAX_ELO, MAX_SKILL_LEVEL, MAX_SKILL_LEVEL, MAX_LEVEL_SEED);
    write_text(options);
#if VELDOR_SYZYGY
    std::snprintf(options, sizeof options,
                  "option name SyzygyPath type string default <empty>\n"
                  "option name SyzygyProbeDepth type spin default 1 min 1 max %d\n"
                  "option name Syzygy50MoveRule type check default true\n"
                  "option name SyzygyProbeLimit type spin default %d min 0 max %d\n",
                  MAX_SYZYGY_PROBE_DEPTH, MAX_SYZYGY_PROBE_LIMIT, MAX_SYZYGY_PROBE_LIMIT);
    write_text(options);
#endif
    write_text("uciok\n");
}

// A path as a message shows it: a very long one cut short.
static std::string shown_path(const std::string& path) {
    constexpr size_t SHOWN = 200;
    return path.size() <= SHOWN ? path : path.substr(0, SHOWN) + "...";
}

// Loads the tables of the folders at once and says what was found, and
// which files or folders were left out and why.
static void set_syzygy_path(const char* paths) {
    const TablebaseLoad load = load_tablebases(paths);
    for (const TablebaseProblem& problem : load.left_out)
        write_info_string(("Syzygy: left out " + shown_path(problem.path) + ": " + problem.reason).c_str());
    char text[160];
    if (load.pieces > 0)
        std::snprintf(text, sizeof text, "Syzygy: %d tables found (%d WDL, %d DTZ), up to %d men",
                      load.wdl_tables + load.dtz_tables, load.wdl_tables, load.dtz_tables, load.pieces);
    else
        std::snprintf(text, sizeof text, "Syzygy: no tables loaded");
    write_info_string(text);
}

// A Hash size the machine cannot give is said in an info line, so the user
// knows the size in use.
static void set_hash_option(uint64_t mb) {
    const uint64_t asked = tt_entries_for(mb) / ENTRIES_PER_MB;
    const HashSize size = set_hash_size(mb);
    char text[128];
    if (size.fitting_mb < asked) {
        std::snprintf(text, sizeof text,
                      "Hash %" PRIu64 " MB does not fit in the available memory: capped at %" PRIu64 " MB", asked,
                      size.fitting_mb);
        write_info_string(text);
    }
    if (size.used_mb < size.fitting_mb) {
        std::snprintf(text, sizeof text, "Hash %" PRIu64 " MB could not be allocated: the table has %" PRIu64 " MB",
                      size.fitting_mb, size.used_mb);
        write_info_string(text);
    }
}

static bool matches_option(const char* text, const char* a, const char* b, const char* c) {
    return !std::strcmp(text, a) || !std::strcmp(text, b) || !std::strcmp(text, c);
}

// Option names are compared without regard to case, as clients may send them
// in any.
static bool same_name(const char* text, const char* name) {
    for (; *text && *name; ++text, ++name)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
    return *text == *name;
}

// A spin value: leading digits with an optional sign, clamped to the
// range; no digits at all leaves the option unchanged.
static void set_spin(const char* value, int low, int high, int& option) {
    char* end;
    const long long v = std::strtoll(value, &end, 10);
    if (end == value) return;
    option = int(v < low ? low : v > high ? high : v);
}

// A check value: "true" or "false" in any case; anything else leaves the
// option unchanged.
static void set_check(const char* value, bool& option) {
    if (same_name(value, "true")) option = true;
    if (same_name(value, "false")) option = false;
}

// "setoption name <name> value <value>", or "setoption name <button>";
// anything malformed or unknown is ignored.
static void set_option(char* line) {
    char* name = std::strstr(line, "name ");
    char* value = std::strstr(line, "value ");
    // "value" at the very end gives the empty value.
    const size_t length = std::strlen(line);
    if (!value && length >= 6 && !std::strcmp(line + length - 6, " value")) value = line + length - 5;
    if (name && same_name(name + 5, "Clear Hash")) forget_searches();
    if (!name || !value || name > value) return;
    value[-1] = 0;  // the name ends at the blank before "value"
    name += 5;
    value += value[5] ? 6 : 5;
    if (same_name(name, "Ponder")) {
        if (matches_option(value, "true", "yes", "1")) option_ponder = true;
        if (matches_option(value, "false", "no", "0")) option_ponder = false;
    } else if (same_name(name, "Move on Ponderhit")) {
        if (!std::strcmp(value, "Never")) ponderhit_mode = 1;
        if (!std::strcmp(value, "Sometimes")) ponderhit_mode = 2;
        if (!std::strcmp(value, "Always")) ponderhit_mode = 3;
    } else if (same_name(name, "UCI_Chess960")) {
        if (matches_option(value, "true", "yes", "1")) chess960 = true;
        if (matches_option(value, "false", "no", "0")) chess960 = false;
    } else if (same_name(name, "Hash")) {
        int mb = 0;
        set_spin(value, MIN_HASH_MB, MAX_HASH_MB, mb);
        if (mb != 0) set_hash_option(uint64_t(mb));
    } else if (same_name(name, "Threads")) {
        int threads = search_thread_count();
        set_spin(value, 1, MAX_SEARCH_THREADS, threads);
        set_search_threads(threads);
    } else if (same_name(name, "MultiPV")) {
        set_spin(value, 1, MAX_MULTIPV, multipv_option);
    } else if (same_name(name, "UCI_LimitStrength")) {
        set_check(value, limit_strength);
    } else if (same_name(name, "Move Overhead") || same_name(name, "MoveOverhead")) {
        set_spin(value, 0, MAX_MOVE_OVERHEAD, move_overhead_ms);
    } else if (same_name(name, "UCI_ShowWDL")) {
        set_check(value, show_wdl);
    } else if (same_name(name, "Debug Log File")) {
        set_debug_log(value);
    } else if (same_name(name, "UCI_Elo")) {
        set_spin(value, MIN_ELO, MAX_ELO, strength_elo);
    } else if (same_name(name, "Skill Level")) {
        set_spin(value, 0, MAX_SKILL_LEVEL, skill_level);
    } else if (same_name(name, "Level Seed")) {
        set_spin(value, 0, MAX_LEVEL_SEED, strength_seed);
    } else if (same_name(name, "Clear Hash")) {
        forget_searches();
    } else if (same_name(name, "SyzygyPath")) {
        set_syzygy_path(value);
    } else if (same_name(name, "SyzygyProbeDepth")) {
        set_spin(value, 1, MAX_SYZYGY_PROBE_DEPTH, syzygy_probe_depth);
    } else if (same_name(name, "Syzygy50MoveRule")) {
        set_check(value, syzygy_rule50);
    } else if (same_name(name, "SyzygyProbeLimit")) {
        set_spin(value, 0, MAX_SYZYGY_PROBE_LIMIT, syzygy_probe_limit);
    }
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

void dispatch_command(char* line) {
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
