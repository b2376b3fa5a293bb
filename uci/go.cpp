#include "uci/go.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "search/search.h"
#include "engine/limits.h"
#include "engine/root.h"
#include "uci/move_text.h"
#include "uci/perft_cmd.h"

int max_depth = 255;
int64_t hard_limit = TIME_UNSET, soft_limit = TIME_UNSET, early_limit = TIME_UNSET, late_limit = TIME_UNSET;
float time_ratio = 1.0f;
int64_t increment = 0;
bool pondering = false;
bool extension_used = false;
bool report_cpuload = true;
int64_t last_report_time = 0;
uint64_t node_limit = NODES_UNSET;
int mate_goal = MATE + 1;
Move search_moves[MAX_MOVES];
int search_move_count = 0;

TimePeriod time_period = {TIME_UNSET - 500000, TIME_UNSET - 500000, 0, 0};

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

static const char* const NUMBER_KEYS[] = {"depth", "movetime", "wtime",  "btime", "winc",
                                          "binc",  "movestogo", "nodes", "mate",  "perft"};
static const char* const FLAG_KEYS[] = {"searchmoves", "ponder", "infinite"};

static bool is_keyword(const Word& word) { return word_in(word, NUMBER_KEYS) || word_in(word, FLAG_KEYS); }

bool move_listed(const Move* moves, int count, Move m) {
    return std::find(moves, moves + count, m) != moves + count;
}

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
    GoParams go = {255, TIME_UNSET, {TIME_UNSET, TIME_UNSET}, {0, 0}, 0, false, NODES_UNSET, 0, NO_PERFT, {}, 0};
    Word key, value;
    if (!next_word(line, key)) return go;  // "go" itself
    while (next_word(line, key)) {
        if (word_is(key, "ponder")) go.ponder = true;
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

int ponder_share(bool ponder_on, int mode) {
    if (!ponder_on) return 0;
    return mode == 3 ? 6 : mode == 2 ? 4 : 0;
}

// The usable part of a clock at the start of a period: 5 %, at most half a
// second, kept back. An empty or overdrawn clock sets no schedule (0): a
// negative one would turn every later budget of the period negative.
static int64_t period_start_of(int64_t clock) {
    if (clock == TIME_UNSET) return TIME_UNSET - 500000;
    return std::max<int64_t>(std::max(clock - 500000, clock * 95 / 100), 0);
}

// Truncation of a floating-point time that cannot leave the 64-bit range.
static int64_t to_time(long double t) {
    if (std::isnan(t)) return 0;
    return int64_t(std::clamp<long double>(t, -TIME_UNSET, TIME_UNSET));
}

// With "movestogo": the share per move, stretched or shrunk by how the clock
// compares with the schedule the period started with.
static void moves_to_go_budget(TimeBudget& b, int64_t W, int32_t n, int64_t P, TimePeriod& period) {
    int64_t k = period.period_moves;
    period.last_movestogo = n;
    // In extended precision: the product is exact wherever it fits 64 bits,
    // and a period start of a clock the go did not give stays large instead
    // of overflowing.
    long double schedule = (long double)n * (long double)P;
    // Without a schedule (a period that started on an empty clock) the clock is on time.
    long double R = schedule == 0 ? 1.0L : (long double)(k * W) / schedule;
    b.time_ratio = float(R);
    int64_t I = b.increment;
    int64_t S = R < 1 ? W / n + I : to_time(std::min<long double>(W * R * R / n + I, W));
    int64_t H = R < 1.2L && n > 2 ? to_time(std::min<long double>(6.0L * S, W * (long double)(n + 2) * R / (3.0L * n)))
                                  : (n + 1) * W / (2 * n);
    b.hard_limit = std::max<int64_t>(H, 10000);
    b.soft_limit = std::max<int64_t>(S, 5000);
}

static void sudden_death_budget(TimeBudget& b, int64_t W, int64_t P, int share) {
    int64_t Q = W / 20, I = b.increment, S, H;
    if (Q <= I) {
        S = W / (30 - share) + I;
        H = W / 2;
    } else {
        S = W / (((50 - share) * W / 20 - 20 * I) / Q) + I;
        H = W / ((5 * W / 20 - 3 * I) / Q);
    }
    // Only a negative period start can make the ratio negative; a zero one
    // gives no ratio at all.
    if (P != 0) {
        int64_t r = (W + 20 * I) / P;
        if (r < 0) H = to_time((long double)H * r * 3.0L);
    }
    if (W < 500000) {
        // Nearly out of time: stay well inside the increment, as the poll and
        // the scheduler can overrun a limit by a few milliseconds.
        H = std::min<int64_t>(10000, W / 40 + I / 2);
        S = H / 2;
    } else if (W < 1000000 && I < 500000) {
        S = W / 80;
        H = W / 20;
    } else if (W < 2000000 && I < 500000) {
        H = W / 10;
    }
    b.hard_limit = H;
    b.soft_limit = std::max<int64_t>(S, 5000);
}

TimeBudget allocate_time(const GoParams& go, Color side, int share, bool new_period, TimePeriod& period) {
    TimeBudget b = {go.movetime_limit, TIME_UNSET, TIME_UNSET, TIME_UNSET, 1.0f, 0, true};
    int64_t T = go.clock[side];
    if (T == TIME_UNSET) return b;
    b.increment = std::max<int64_t>(go.clock_increment[side], 0);
    // Keep back a tenth of the clock, but never more than half a second.
    int64_t W = std::max<int64_t>(std::max(T - 500000, T * 9 / 10), 0);

    int32_t n = go.movestogo;
    if (new_period || n > period.last_movestogo) {
        period.period_moves = uint8_t(n & 255);
        period.period_start_white = period_start_of(go.clock[White]);
        period.period_start_black = period_start_of(go.clock[Black]);
    }
    int64_t P = side == White ? period.period_start_white : period.period_start_black;

    if (n != 0)
        moves_to_go_budget(b, W, n, P, period);
    else
        sudden_death_budget(b, W, P, share);
    b.early_limit = b.soft_limit / 4;
    b.late_limit = 3 * b.soft_limit / 4;
    b.search_unlimited = false;
    return b;
}

// Under a node limit make-move polls often enough to stop within about a
// four-thousandth of the limit, and within a few nodes of a small one. Two
// moves at least: the uncounted moves of a report must step off a poll.
static uint64_t poll_mask_for(uint64_t nodes) {
    if (nodes == NODES_UNSET) return POLL_MASK_DEFAULT;
    return std::bit_floor(std::clamp<uint64_t>(nodes / 4096, 2, POLL_MASK_DEFAULT + 1)) - 1;
}

// The score of a mate in the given number of moves or fewer, for the side to move.
static int mate_goal_for(int moves) { return moves > 0 ? MATE - (2 * moves - 1) : MATE + 1; }

static void set_limits(const GoParams& go) {
    extension_used = false;
    report_cpuload = true;
    last_report_time = 0;
    max_depth = go.depth;
    node_limit = go.nodes;
    poll_mask = poll_mask_for(go.nodes);
    mate_goal = mate_goal_for(go.mate);
    search_move_count = go.search_move_count;
    std::copy_n(go.search_moves, go.search_move_count, search_moves);
    // "go ponder" waits for "ponderhit" or "stop" whatever the Ponder option
    // says; the option only lets the budget count on pondering.
    pondering = go.ponder;
    TimeBudget b = allocate_time(go, Color(board.side_to_move), ponder_share(option_ponder, ponderhit_mode),
                                 new_game_pending, time_period);
    hard_limit = b.hard_limit;
    soft_limit = b.soft_limit;
    early_limit = b.early_limit;
    late_limit = b.late_limit;
    time_ratio = b.time_ratio;
    increment = b.increment;
    search_unlimited = b.search_unlimited;
}

void parse_go(const char* line) { set_limits(read_go_params(line)); }

void go_command(const char* line) {
    const GoParams go = read_go_params(line);
    if (go.perft_depth != NO_PERFT) {
        print_perft(go.perft_depth);
        return;
    }
    set_limits(go);
    start_search();
}
