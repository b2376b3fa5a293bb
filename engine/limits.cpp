#include "engine/limits.h"

#include <algorithm>
#include <bit>

#include "board/interrupt.h"
#include "board/position.h"
#include "engine/game.h"
#include "engine/settings.h"
#include "search/search.h"
#include "search/tt.h"

SearchLimits limits = {255, NODES_UNSET, MATE + 1, {TIME_UNSET, TIME_UNSET, TIME_UNSET, TIME_UNSET, 1.0f, 0, true},
                       {},  0,           false,    POLL_MASK_DEFAULT};
bool searching = false;
bool pondering = false;
bool extension_used = false;
int64_t search_start, limit_start;
int64_t last_report_time = 0;

bool move_listed(const Move* moves, int count, Move m) { return std::find(moves, moves + count, m) != moves + count; }

// Under a node limit make-move polls often enough to stop within about a
// four-thousandth of the limit, and within a few nodes of a small one. Two
// moves at least: the uncounted moves of a report must step off a poll.
static uint64_t poll_mask_for(uint64_t nodes) {
    if (nodes == NODES_UNSET) return POLL_MASK_DEFAULT;
    return std::bit_floor(std::clamp<uint64_t>(nodes / 4096, 2, POLL_MASK_DEFAULT + 1)) - 1;
}

constexpr uint64_t COLD_TABLE_SERVICE_MASK = 0xff;

// The score of a mate in the given number of moves or fewer, for the side to move.
static int mate_goal_for(int moves) { return moves > 0 ? MATE - (2 * moves - 1) : MATE + 1; }

// "infinite" searches until "stop": no clock or move time on the line ends it.
static GoParams untimed_if_infinite(GoParams go) {
    if (!go.infinite) return go;
    go.movetime_limit = TIME_UNSET;
    go.clock[White] = go.clock[Black] = TIME_UNSET;
    return go;
}

void set_limits(const GoParams& go) {
    extension_used = false;
    last_report_time = 0;
    limits.max_depth = go.depth;
    limits.node_limit = go.nodes;
    // A search on a table not yet faulted in pays a small page's first touch
    // on many of its probes: its moves come slower, so it serves the clock
    // and the input after fewer of them.
    limits.service_mask = tt_faulted_in() ? POLL_MASK_DEFAULT : COLD_TABLE_SERVICE_MASK;
    poll_mask = go.nodes == NODES_UNSET ? limits.service_mask : poll_mask_for(go.nodes);
    limits.mate_goal = mate_goal_for(go.mate);
    limits.search_move_count = go.search_move_count;
    std::copy_n(go.search_moves, go.search_move_count, limits.search_moves);
    // "go ponder" waits for "ponderhit" or "stop" whatever the Ponder option
    // says; the option only lets the budget count on pondering.
    pondering = go.ponder;
    limits.infinite = go.infinite;
    const GoParams spent = less_overhead(untimed_if_infinite(go), int64_t(move_overhead_ms) * 1000);
    limits.time = allocate_time(spent, Color(board.side_to_move), ponder_share(option_ponder, ponderhit_mode),
                                new_game_pending, time_period);
    search_unlimited = limits.time.search_unlimited;
}
