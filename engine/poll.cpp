#include "engine/poll.h"

#include <csetjmp>

#include "board/interrupt.h"
#include "board/position.h"
#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "engine/root_state.h"
#include "engine/settings.h"
#include "engine/strength.h"
#include "engine/threads.h"
#include "platform/clock.h"
#include "search/search.h"

void abort_search() {
    if (searching) std::longjmp(abort_point, 1);
}

// A due soft stop ends the search, unless the clock is comfortably ahead of
// the schedule of its period: then the first one is postponed. Returns true
// when it was postponed.
static bool postpone_or_stop() {
    if (limits.time.time_ratio > 1.05f && !extension_used) {
        extension_used = true;
        return true;
    }
    abort_search();
    return false;
}

// The stop points that are weighed only between iterations of 8 plies or
// more: a whole iteration more would rarely fit in the time left.
static void soft_stops(int64_t limit_time) {
    const TimeBudget& t = limits.time;
    if (!score_dropped && limit_time >= t.soft_limit && postpone_or_stop()) return;
    if (easy_move && limit_time >= t.early_limit && postpone_or_stop()) return;
    if (!fail_high_seen && limit_time >= t.late_limit && !score_dropped) postpone_or_stop();
}

// A node count or a proven mate that the go line asked for; d as for poll.
static bool goal_reached(int d) {
    return search_nodes() >= limits.node_limit || (d > 0 && best_score >= limits.mate_goal);
}

void poll(int d) {
    if (!searching) return;
    if (goal_reached(d)) {
        await_release();
        abort_search();
    }
    // Under a node limit make-move may call in more often; the clock and the
    // input are still served at their own pace.
    if (d == 0 && (nodes_white & limits.service_mask) != 0) return;
    int64_t now = now_us();
    int64_t limit_time = now - limit_start;
    int64_t report_time_now = now - search_start;
    // While pondering the opponent's clock runs, not ours.
    if (pondering) limit_time = -1000000;
    if (d == limits.max_depth || strength_budget_spent(d)) {
        await_release();
        hold_weakened_answer();
        abort_search();
    }
    if (report_time_now - last_report_time > 1000000) report_progress(report_time_now);
    if (limit_time > limits.time.hard_limit) abort_search();
    if (d < 0 || d >= 8) soft_stops(limit_time);
    protocol().serve_input(false);
}

// "go infinite" whatever limits come with it, and a bare "go", which sets
// neither a clock, a move time, a depth, a node count nor a mate to find.
static bool analysing() {
    return limits.infinite ||
        (search_unlimited && limits.time.hard_limit == TIME_UNSET && limits.max_depth == 255 &&
         limits.node_limit == NODES_UNSET && limits.mate_goal > MATE);
}

void await_release() {
    while (pondering || analysing()) protocol().serve_input(true);
}

void ponder_hit() {
    // "The move pondered on was played": it means nothing to any other search.
    if (!pondering) return;
    pondering = false;
    switch (ponderhit_mode) {
    case 3:  // Always: play the ponder search's move now
        abort_search();
        break;
    case 2:  // Sometimes: only a clearly best move is played at once
        if (easy_move) abort_search();
        break;
    case 1:  // Never: the search starts its own clock now, less 10 ms
        limit_start = now_us() - 10000;
        break;
    default: break;
    }
}
