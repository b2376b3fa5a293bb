// The limits one search runs under, set from a go line, and the state of the
// search under way that the root, the poll and the reports share. Times are
// microseconds.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "engine/clock.h"

struct SearchLimits {
    int max_depth;  // plies; 255 when not given
    uint64_t node_limit;  // the search ends once this many are counted
    int mate_goal;  // a finished iteration scoring this ends it; above any score when not given
    TimeBudget time;
    // "searchmoves": the only root moves to search; none = every legal move.
    Move search_moves[MAX_MOVES];
    int search_move_count;
    // "go infinite": the answer waits for "stop", whatever other limits end
    // the iterations first.
    bool infinite;
    // The make-move polls that also serve the clock and the input: those
    // with these low bits of the White move count all zero.
    uint64_t service_mask;
};
extern SearchLimits limits;

// The search under way, as the main thread keeps it.
extern bool searching;
extern bool pondering;  // "go ponder" until "ponderhit"
extern bool extension_used;  // the one postponed soft stop
extern int64_t search_start, limit_start;
extern int64_t last_report_time;  // of the periodic progress line, since search_start

// Whether m is one of the count moves of the list.
bool move_listed(const Move* moves, int count, Move m);

// The limits of one go line, for the side to move.
void set_limits(const GoParams& go);
