/*
 * Turns a "setoption" line into a call on the engine and prints the same records for the "uci"
 * reply. set_option cuts the line into name and value in place, find_option looks the name up in
 * OPTIONS, read_value turns the text into a number by the option's kind, and the record's set
 * function gets both. A step that fails ends the call before set runs, so the old setting stays.
 * The setters change engine and report globals or, for Hash and SyzygyPath, answer with info lines
 * about what really took effect.
 */
#include "uci/options.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "engine/engine.h"
#include "platform/output.h"
#include "uci/debug_log.h"
#include "uci/report.h"

namespace {

// The range of the Hash option, in MB.
constexpr int64_t MIN_HASH_MB = 4;
constexpr int64_t MAX_HASH_MB = 33554432;  // 32 TB, the convention of 64-bit engines

// A path as a message shows it: a very long one cut short.
std::string shown_path(const char* path) {
    constexpr size_t SHOWN = 200;
    const std::string text(path);
    return text.size() <= SHOWN ? text : text.substr(0, SHOWN) + "...";
}

// Loads the tables of the folders at once and says what was found, and
// which files or folders were left out and why.
void set_syzygy_path(int64_t, const char* paths) {
    // Answered before any loading, so the user learns that the path has no effect in this build.
    if (!tablebase_prober_built()) {
        write_info_string("Syzygy: this build probes no tables");
        return;
    }
    const TablebaseLoad load = load_tablebases(paths);
    for (const TablebaseProblem& problem : load.left_out)
        write_info_string(("Syzygy: left out " + shown_path(problem.path.c_str()) + ": " + problem.reason).c_str());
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
void set_hash(int64_t mb, const char*) {
    // The request goes through the table's entry count and back to MB, so the comparison below is
    // with the size the table would take, not with the number typed.
    const uint64_t asked = tt_entries_for(uint64_t(mb)) / ENTRIES_PER_MB;
    const HashSize size = set_hash_size(uint64_t(mb));
    char text[128];
    if (size.fitting_mb < asked) {
        std::snprintf(text, sizeof text,
                      "Hash %" PRIu64 " MB does not fit in the available memory: capped at %" PRIu64 " MB", asked,
                      size.fitting_mb);
        write_info_string(text);
    }
    // Separate from the check above, so both lines can appear: with 4096 asked, 2048 fitting and
    // 1024 obtained, the first names 4096 and 2048, the second 2048 and 1024.
    if (size.used_mb < size.fitting_mb) {
        std::snprintf(text, sizeof text, "Hash %" PRIu64 " MB could not be allocated: the table has %" PRIu64 " MB",
                      size.fitting_mb, size.used_mb);
        write_info_string(text);
    }
}

// The order here is the order of the reply. A default is only printed, never passed to set, so the
// engine variable behind it must start with the same value. A combo's range is not read either:
// its choices alone decide what is accepted.
const UciOption OPTIONS[] = {
    {"Hash", OptionKind::Spin, "128", MIN_HASH_MB, MAX_HASH_MB, nullptr, set_hash},
    {"Ponder", OptionKind::Check, "false", 0, 1, nullptr, [](int64_t on, const char*) { option_ponder = on; }},
    // Stored as 1 Never, 2 Sometimes, 3 Always.
    {"Move on Ponderhit", OptionKind::Combo, "Sometimes", 0, 2, "Never Sometimes Always",
     [](int64_t choice, const char*) { ponderhit_mode = int(choice) + 1; }},
    {"Threads", OptionKind::Spin, "1", 1, MAX_SEARCH_THREADS, nullptr,
     [](int64_t threads, const char*) { set_search_threads(int(threads)); }},
    {"Move Overhead", OptionKind::Spin, "0", 0, MAX_MOVE_OVERHEAD, nullptr,
     [](int64_t ms, const char*) { move_overhead_ms = int(ms); }},
    {"MultiPV", OptionKind::Spin, "1", 1, MAX_MULTIPV, nullptr,
     [](int64_t lines, const char*) { multipv_option = int(lines); }},
    {"UCI_LimitStrength", OptionKind::Check, "false", 0, 1, nullptr,
     [](int64_t on, const char*) { limit_strength = on; }},
    {"UCI_Elo", OptionKind::Spin, "2400", MIN_ELO, MAX_ELO, nullptr,
     [](int64_t elo, const char*) { strength_elo = int(elo); }},
    {"Skill Level", OptionKind::Spin, "20", 0, MAX_SKILL_LEVEL, nullptr,
     [](int64_t level, const char*) { skill_level = int(level); }},
    {"Level Seed", OptionKind::Spin, "0", 0, MAX_LEVEL_SEED, nullptr,
     [](int64_t seed, const char*) { strength_seed = int(seed); }},
    {"Clear Hash", OptionKind::Button, nullptr, 0, 0, nullptr, [](int64_t, const char*) { forget_searches(); }},
    {"UCI_ShowWDL", OptionKind::Check, "false", 0, 1, nullptr, [](int64_t on, const char*) { show_wdl = on; }},
    {"UCI_Chess960", OptionKind::Check, "false", 0, 1, nullptr, [](int64_t on, const char*) { chess960 = on; }},
    {"Debug Log File", OptionKind::String, "<empty>", 0, 0, nullptr,
     [](int64_t, const char* path) { set_debug_log(path); }},
    {"SyzygyPath", OptionKind::String, "<empty>", 0, 0, nullptr, set_syzygy_path},
    {"SyzygyProbeDepth", OptionKind::Spin, "1", 1, MAX_SYZYGY_PROBE_DEPTH, nullptr,
     [](int64_t depth, const char*) { syzygy_probe_depth = int(depth); }},
    {"Syzygy50MoveRule", OptionKind::Check, "true", 0, 1, nullptr, [](int64_t on, const char*) { syzygy_rule50 = on; }},
    {"SyzygyProbeLimit", OptionKind::Spin, "7", 0, MAX_SYZYGY_PROBE_LIMIT, nullptr,
     [](int64_t men, const char*) { syzygy_probe_limit = int(men); }},
};

// Another spelling that clients send, read as the option's own name.
struct Alias {
    const char* name;
    const char* option;
};
constexpr Alias ALIASES[] = {{"MoveOverhead", "Move Overhead"}};

// Names and values are compared without regard to case, as clients send
// them in any; n characters of text, or all of it when n is negative.
bool same_word(const char* text, const char* word, int n = -1) {
    // A negative n never reaches zero here, so the loop runs to the end of either text. The casts
    // matter because tolower is undefined for negative char values.
    for (; n != 0 && *text && *word; ++text, ++word, --n)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*word)))
            return false;
    // After n characters the word must end too, at its terminator or at the blank before the next
    // choice; otherwise both texts must have ended together.
    return n == 0 ? *word == '\0' || *word == ' ' : *text == *word;
}

const UciOption* find_option(const char* name) {
    // An alias only replaces the name, and the search below then runs as usual: "moveoverhead"
    // becomes "Move Overhead".
    for (const Alias& alias : ALIASES)
        if (same_word(name, alias.name)) name = alias.option;
    for (const UciOption& option : OPTIONS)
        if (same_word(name, option.name)) return &option;
    return nullptr;
}

// A spin value: leading digits with an optional sign, clamped to the range.
bool read_spin(const UciOption& option, const char* value, int64_t& number) {
    char* end;
    // strtoll stops at the first character that is no digit, so "64MB" reads as 64. A number too
    // large for the type comes back as the largest or smallest value, which the clamp then brings
    // into range.
    const long long v = std::strtoll(value, &end, 10);
    // No digits were read: the value is refused rather than taken as 0.
    if (end == value) return false;
    number = v < option.min ? option.min : v > option.max ? option.max : v;
    return true;
}

bool read_check(const char* value, int64_t& on) {
    for (const char* word : {"true", "yes", "1"})
        if (same_word(value, word)) return on = 1, true;
    for (const char* word : {"false", "no", "0"})
        if (same_word(value, word)) return on = 0, true;
    return false;
}

// The choice's place among the blank-separated choices.
bool read_combo(const UciOption& option, const char* value, int64_t& choice) {
    const char* text = option.choices;
    for (int i = 0; *text; ++i) {
        const char* end = std::strchr(text, ' ');
        const int length = end ? int(end - text) : int(std::strlen(text));
        // The lengths are compared first because same_word looks at no more than length
        // characters: "Neverland" would otherwise pass as "Never". For "always" the loop steps
        // over lengths 5 and 9 and returns choice 2.
        if (int(std::strlen(value)) == length && same_word(value, text, length)) return choice = i, true;
        text += length + (end ? 1 : 0);
    }
    return false;
}

bool read_value(const UciOption& option, const char* value, int64_t& number) {
    switch (option.kind) {
    case OptionKind::Spin: return read_spin(option, value, number);
    case OptionKind::Check: return read_check(value, number);
    case OptionKind::Combo: return read_combo(option, value, number);
    case OptionKind::Button:
    // Nothing to convert: number keeps the 0 that set_option gave it, and a string's setter reads
    // the text instead.
    case OptionKind::String: return true;
    }
    return false;
}

void print_option_line(const UciOption& option) {
    // Indexed by the kind's numeric value, so the order must follow the enumerators of OptionKind.
    static const char* const KIND_NAMES[] = {"check", "spin", "combo", "button", "string"};
    std::string text = std::string("option name ") + option.name + " type " + KIND_NAMES[int(option.kind)];
    // A button has a null default and prints no such word.
    if (option.default_text) text += std::string(" default ") + option.default_text;
    if (option.kind == OptionKind::Spin)
        text += " min " + std::to_string(option.min) + " max " + std::to_string(option.max);
    if (option.kind == OptionKind::Combo)
        for (const char* c = option.choices; *c;) {
            const char* end = std::strchr(c, ' ');
            text += " var " + (end ? std::string(c, end) : std::string(c));
            c = end ? end + 1 : c + std::strlen(c);
        }
    write_line(text.c_str());
}

}  // namespace

// OPTIONS is local to this file; other files reach it through this pointer and the count, which
// follows the array's size.
const UciOption* const uci_options = OPTIONS;
const int uci_option_count = int(sizeof OPTIONS / sizeof OPTIONS[0]);

void print_option_lines() {
    for (const UciOption& option : OPTIONS) print_option_line(option);
}

void set_option(char* line) {
    // The line is cut in place, so it must be writable, and the text given to a setter points into
    // it.
    char* name = std::strstr(line, " name ");
    if (!name) return;
    name += 6;
    // The name ends at " value"; the value is the rest of the line, empty
    // when "value" ends it. A button needs no value.
    char* value = std::strstr(name, " value ");
    const size_t length = std::strlen(name);
    // The length test keeps the pointer from falling before the name when fewer than six
    // characters are left.
    if (!value && length >= 6 && !std::strcmp(name + length - 6, " value")) value = name + length - 6;
    const char* text = "";
    if (value) {
        // The text starts after the blank that follows "value", or is the empty end of the line.
        // It is taken before the terminator is written over the blank in front of "value", which
        // leaves name holding the name alone.
        text = value[6] ? value + 7 : value + 6;
        *value = '\0';
    }
    const UciOption* option = find_option(name);
    // "setoption name Clear Hash" passes without a value, while "setoption name Hash" is dropped.
    if (!option || (!value && option->kind != OptionKind::Button)) return;
    int64_t number = 0;
    if (read_value(*option, text, number)) option->set(number, text);
}
