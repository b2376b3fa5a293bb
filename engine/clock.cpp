#include "engine/clock.h"

#include <algorithm>
#include <cmath>

TimePeriod time_period = {TIME_UNSET - 500000, TIME_UNSET - 500000, 0, 0};

GoParams less_overhead(const GoParams& go, int64_t overhead) {
    GoParams spent = go;
    for (int64_t& clock : spent.clock)
        if (clock != TIME_UNSET) clock -= overhead;
    // A move time shorter than the overhead still gets the shortest search.
    if (go.movetime_limit != TIME_UNSET) spent.movetime_limit = std::max<int64_t>(go.movetime_limit - overhead, -9000);
    return spent;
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

// The names in the budget's formulas, times in microseconds:
//   T      the side's clock as the go line gives it
//   W      the usable part of it: T less a tenth, at most half a second less
//   I      the side's increment per move, 0 for none
//   n      the moves to go to the next time control ("movestogo"); 0 in sudden death
//   k      the moves to go as the period started
//   P      the usable part of the clock as the period started
//   R      the clock against its schedule, k·W / (n·P): below 1 behind, above 1 ahead
//   Q      a twentieth of W, the sudden-death formula's unit
//   share  the extra the Ponder option allows (ponder_share)
//   S, H   the soft limit (no new iteration after it) and the hard limit (the search stops)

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
    // A move time given beside the clock still ends the search: the first
    // limit reached does.
    b.hard_limit = std::min(b.hard_limit, go.movetime_limit);
    b.search_unlimited = false;
    return b;
}
