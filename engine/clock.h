// The clock: how much of the time left one move may use, by the go line's
// clocks, increments and moves to go. Times are microseconds.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int64_t TIME_UNSET = 0x0FFFFFFFFFFFFFFFLL;
constexpr uint64_t NODES_UNSET = ~uint64_t(0);

// What one go line says, times in microseconds.
struct GoParams {
    int depth;  // plies; 255 when not given
    int64_t movetime_limit;  // hard limit from "movetime", or TIME_UNSET
    int64_t clock[2];  // by Color; TIME_UNSET when not given
    int64_t clock_increment[2];
    int32_t movestogo;  // 0 = sudden death
    bool ponder;  // the word "ponder" was given
    bool infinite;  // the word "infinite" was given
    uint64_t nodes;  // NODES_UNSET when not given
    int mate;  // moves; 0 when not given
    int perft_depth;  // NO_PERFT unless the line asks for a perft count
    Move search_moves[MAX_MOVES];  // distinct moves named after "searchmoves"
    int search_move_count;
};
constexpr int NO_PERFT = -1;

// A go line that sets no limit at all.
constexpr GoParams NO_LIMITS = {
    255, TIME_UNSET, {TIME_UNSET, TIME_UNSET}, {0, 0}, 0, false, false, NODES_UNSET, 0, NO_PERFT, {}, 0};

// The start of the current time-control period, kept from one go to the next.
struct TimePeriod {
    int64_t period_start_white;
    int64_t period_start_black;
    uint8_t period_moves;
    int32_t last_movestogo;
};
extern TimePeriod time_period;

struct TimeBudget {
    int64_t hard_limit, soft_limit, early_limit, late_limit;
    float time_ratio;
    int64_t increment;
    bool search_unlimited;
};

// The go line as the engine may spend it: the time its answer takes to
// reach the clock (Move Overhead, in microseconds) off every clock and off
// the move time.
GoParams less_overhead(const GoParams& go, int64_t overhead);

// How much the ponder options lower the sudden-death divisors.
int ponder_share(bool ponder_on, int mode);

// The limits for the side to move. new_period forces a new time-control
// period (the first go of a game); period is read and renewed.
TimeBudget allocate_time(const GoParams& go, Color side, int share, bool new_period, TimePeriod& period);
