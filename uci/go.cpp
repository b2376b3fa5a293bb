#include "uci/go.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "uci/move_text.h"
#include "uci/perft_cmd.h"
#include "uci/report.h"

// Clocks and move counts beyond these (about 50 days, a million moves) are
// taken as these, so that no product of the budget can overflow.
constexpr int64_t MAX_CLOCK_MS = int64_t(1) << 32;
constexpr int32_t MAX_MOVESTOGO = 1 << 20;
// A longer mate would lie beyond the deepest line the ply stack can hold.
constexpr int MAX_MATE_MOVES = 512;

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A number that does not start with digits (after an optional sign) reads as 0.
static int64_t read_number(const char* word, int64_t low, int64_t high) {
    return std::clamp<int64_t>(std::strtoll(word, nullptr, 10), low, high);
}

static int64_t read_ms(const char* word) { return read_number(word, -MAX_CLOCK_MS, MAX_CLOCK_MS) * 1000; }
static int32_t read_int32(const char* word) { return int32_t(read_number(word, INT32_MIN, INT32_MAX)); }

struct Word {
    const char* text;
    int length;
};

// The next blank-delimited word at or after text; false at the end of the line.
static bool next_word(const char*& text, Word& word) {
    while (is_blank(*text)) text++;
    if (!*text) return false;
    word.text = text;
    while (*text && !is_blank(*text)) text++;
    word.length = int(text - word.text);
    return true;
}

static bool word_is(const Word& word, const char* keyword) {
    return word.length == int(std::strlen(keyword)) && !std::strncmp(word.text, keyword, word.length);
}

template <int N> static bool word_in(const Word& word, const char* const (&list)[N]) {
    for (const char* k : list)
        if (word_is(word, k)) return true;
    return false;
}

static const char* const NUMBER_KEYS[] = {"depth", "movetime",  "wtime", "btime", "winc",
                                          "binc",  "movestogo", "nodes", "mate",  "perft"};
static const char* const FLAG_KEYS[] = {"searchmoves", "ponder", "infinite"};

static bool is_keyword(const Word& word) { return word_in(word, NUMBER_KEYS) || word_in(word, FLAG_KEYS); }

// The words after "searchmoves" up to the next keyword, in any order of the
// keywords. Words that name no move are left out here, illegal moves by the
// search.
static void read_search_moves(const char*& line, GoParams& go) {
    Word word;
    for (const char* rest = line; next_word(rest, word) && !is_keyword(word); line = rest) {
        const Move m = word_to_move(word.text, word.length);
        const bool room = go.search_move_count < MAX_MOVES - 1;
        if (m && room && !move_listed(go.search_moves, go.search_move_count, m))
            go.search_moves[go.search_move_count++] = m;
    }
}

GoParams read_go_params(const char* line) {
    GoParams go = NO_LIMITS;
    Word key, value;
    if (!next_word(line, key)) return go;  // "go" itself
    while (next_word(line, key)) {
        if (word_is(key, "ponder")) go.ponder = true;
        if (word_is(key, "infinite")) go.infinite = true;
        if (word_is(key, "searchmoves")) read_search_moves(line, go);
        if (!word_in(key, NUMBER_KEYS)) continue;
        // A keyword that ends the line has no value and is ignored.
        if (!next_word(line, value)) break;
        const char* number = value.text;  // the read stops at the blank after it
        if (word_is(key, "depth")) go.depth = std::max(read_int32(number), 1);
        if (word_is(key, "movetime")) go.movetime_limit = std::max<int64_t>(read_ms(number), 1000) - 10000;
        if (word_is(key, "wtime")) go.clock[White] = read_ms(number);
        if (word_is(key, "btime")) go.clock[Black] = read_ms(number);
        // Increments are 32-bit numbers of ms; their product is taken in 64
        // bits, so even absurd ones stay positive.
        if (word_is(key, "winc")) go.clock_increment[White] = int64_t(read_int32(number)) * 1000;
        if (word_is(key, "binc")) go.clock_increment[Black] = int64_t(read_int32(number)) * 1000;
        if (word_is(key, "movestogo")) {
            // The low 32 bits of a 64-bit read, as a signed count.
            int32_t n = int32_t(uint32_t(uint64_t(std::strtoll(number, nullptr, 10))));
            go.movestogo = std::clamp(n, -MAX_MOVESTOGO, MAX_MOVESTOGO);
        }
        if (word_is(key, "nodes")) go.nodes = uint64_t(read_number(number, 0, INT64_MAX));
        if (word_is(key, "mate")) go.mate = int(read_number(number, 0, MAX_MATE_MOVES));
        if (word_is(key, "perft")) go.perft_depth = int(read_number(number, 0, INT32_MAX));
    }
    return go;
}

void parse_go(const char* line) { set_limits(read_go_params(line)); }

void go_command(const char* line) {
    const GoParams go = read_go_params(line);
    if (go.perft_depth != NO_PERFT) {
        print_perft(go.perft_depth);
        return;
    }
    set_limits(go);
    start_reports();
    start_search();
}
