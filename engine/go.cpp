#include "engine/go.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/interrupt.h"
#include "board/makemove.h"
#include "engine/game.h"
#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/multipv.h"
#include "engine/poll.h"
#include "engine/report.h"
#include "engine/root.h"
#include "engine/root_copy.h"
#include "engine/root_state.h"
#include "engine/strength.h"
#include "engine/table_root.h"
#include "engine/threads.h"
#include "eval/attack_maps.h"
#include "movegen/movegen.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/table_probe.h"
#include "search/tablebase.h"
#include "search/tt.h"

bool position_unsearchable() {
    if (position_broken) return true;
    compute_attack_maps();
    return board.side_to_move == White ? in_check<Black>(pos) : in_check<White>(pos);
}

// Only positions that the game has already repeated count as repetition
// draws in analysis, and the root carries no previous move. The list holds
// the keys of records first to k.
static void keep_game_repetitions(int first, int k) {
    for (int i = first; i < k; ++i) {
        bool repeated = false;
        for (int j = i + 2; j < k && !repeated; j += 2) repeated = ply_stack[j].hash_key == ply_stack[i].hash_key;
        if (!repeated) rep_keys[i - first] = 0;
    }
    for (int i = 1; i <= k; ++i) ply_stack[i].move = 0;
}

// The search works from record 1, with clean records above it. The
// repetition test never looks further back than the fifty-move count, so
// only the keys it can reach are loaded.
static void set_up_root() {
    const int k = int(pos - ply_stack);
    const int first = k - std::min(int(pos->fifty_count), k);
    load_repetition_keys(ply_stack + first, pos);
    if (search_unlimited && k > 0) keep_game_repetitions(first, k);
    if (pos != ply_stack + 1) ply_stack[1] = *pos;
    std::memset(&ply_stack[0], 0, sizeof ply_stack[0]);
    std::memset(&ply_stack[2], 0, 254 * sizeof ply_stack[0]);
    pos = ply_stack + 1;
}

static void take_back_to_root() {
    while (pos != ply_stack + 1) {
        if (pos->move != 0)
            undo_last_move(pos->move);
        else
            unmake_null_move();
    }
}

static void leave_search() { std::longjmp(abort_point, 1); }
// The main thread ends its search by its own poll; it may still make moves
// (the reported line) while the flag waits for the helpers.
static void stay() {}
static void main_poll() { poll(0); }

static void publish_nodes() {
    own_report->nodes.store(nodes_white + nodes_black + nodes_null, std::memory_order_relaxed);
    own_report->tbhits.store(tb_hits, std::memory_order_relaxed);
}

// A helper that finished a deeper iteration with a better score than the
// main thread's has the better move (never past the depth asked for). With
// one thread nothing changes.
static void play_deepest_result() {
    const int depth_cap = limits.max_depth >= SEARCH_DEPTH_LIMIT / 2 ? SEARCH_DEPTH_LIMIT : 2 * limits.max_depth;
    const RootResult r = deepest_helper_result({best_move, best_score, best_depth}, depth_cap);
    best_move = r.move;
    best_score = r.score;
    best_depth = r.depth;
}

void helper_search(int index, HelperReport& report) {
    helper_index = index;
    own_report = &report;
    poll_hook = publish_nodes;
    leave_hook = leave_search;
    copy_root();
    clear_root_results();
    if (setjmp(abort_point) == 0) search_root();
    publish_nodes();
}

void start_search() {
    poll_hook = main_poll;
    leave_hook = stay;
    new_game_pending = false;
    start_strength_limit();
    search_start = limit_start = now_us();
    const bool skip = position_unsearchable();
    if (!skip) keep_legal_search_moves();
    clear_root_results();
    start_lines(1);
    if (!skip) start_table_root();
    set_up_root();
    tt_age_advance();
    if (!skip) {
        searching = true;
        if (search_thread_count() > 1) publish_root();
        start_helper_searches(helper_search);
        if (setjmp(abort_point) == 0) {
            search_root();
            await_release();
        }
        stop_helper_searches();
        searching = false;
        if (tablebase_read_faulted()) {
            // The tables are loaded again only once no helper can be probing them.
            await_parked_helpers();
            protocol().show_note(reload_after_read_fault().c_str());
        }
        previous_search_depth = best_depth;
        take_back_to_root();
        if (line_count == 1 && !strength_limited) play_deepest_result();
        if (best_move == 0) best_move = unsearched_answer();
    }
    if (line_count > 1)
        report_lines();
    else
        report_iteration(-32767, best_score, 32767);
    // The lines show the search as it is; a limited engine may then play
    // another of them, which has no reply to ponder on.
    const Move searched_best = best_move;
    if (strength_limited) choose_weakened_move();
    const bool shown = !detached_search && best_move == searched_best;
    protocol().show_answer(best_move, shown ? ponder_reply(best_move, best_score) : 0);
    // Only now: a helper the system has not scheduled for a while must not
    // hold up the answer.
    await_parked_helpers();
}

int search_fixed_depth(int plies) {
    GoParams go = NO_LIMITS;
    go.depth = std::max(plies, 1);  // as "go depth" reads it
    set_limits(go);
    detached_search = true;
    start_search();
    detached_search = false;
    return best_score;
}
