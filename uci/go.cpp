#include "uci/go.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "uci/control.h"

int max_depth = 255;
int64_t hard_limit = TIME_UNSET, soft_limit = TIME_UNSET, early_limit = TIME_UNSET, late_limit = TIME_UNSET;
float time_ratio = 1.0f;
int64_t increment = 0;
bool search_unlimited = true;
bool pondering = false;
bool extension_used = false;
bool report_cpuload = true;
int64_t last_report_time = 0;

TimePeriod time_period = {TIME_UNSET - 500000, TIME_UNSET - 500000, 0, 0};

// Clocks and move counts beyond these (about 50 days, a million moves) are
// taken as these, so that no product of the budget can overflow.
constexpr int64_t MAX_CLOCK_MS = int64_t(1) << 32;
constexpr int32_t MAX_MOVESTOGO = 1 << 20;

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

static bool takes_number(const Word& key) {
    static const char* const KEYS[] = {"depth", "movetime", "wtime", "btime", "winc", "binc", "movestogo"};
    for (const char* k : KEYS)
        if (word_is(key, k)) return true;
    return false;
}

GoParams read_go_params(const char* line) {
    GoParams go = {255, TIME_UNSET, {TIME_UNSET, TIME_UNSET}, {0, 0}, 0, false};
    Word key, value;
    if (!next_word(line, key)) return go;  // "go" itself
    while (next_word(line, key)) {
        if (word_is(key, "ponder")) go.ponder = true;
        if (!takes_number(key)) continue;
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
    }
    return go;
}

int ponder_share(bool ponder_on, int mode) {
    if (!ponder_on) return 0;
    return mode == 3 ? 6 : mode == 2 ? 4 : 0;
}

// The usable part of a clock at the start of a period: 5 %, at most half a
// second, kept back.
static int64_t period_start_of(int64_t clock) {
    return clock == TIME_UNSET ? TIME_UNSET - 500000 : std::max(clock - 500000, clock * 95 / 100);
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
        H = 10000;
        S = 5000;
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

void parse_go(const char* line) {
    extension_used = false;
    report_cpuload = true;
    last_report_time = 0;
    GoParams go = read_go_params(line);
    max_depth = go.depth;
    // "ponder" counts only with the Ponder option on.
    pondering = go.ponder && option_ponder;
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
