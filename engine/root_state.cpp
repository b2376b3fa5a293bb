/*
 * Gives each thread its own root results, and clears them for a new search or drops what earlier
 * searches learnt.
 */
#include "engine/root_state.h"

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/table_probe.h"

constinit PER_THREAD std::jmp_buf abort_point{};
constinit PER_THREAD Move best_move{};
constinit PER_THREAD int best_score{}, best_depth{};
constinit PER_THREAD int previous_score = -30000;
constinit PER_THREAD bool easy_move{}, score_dropped{}, fail_high_seen{};
constinit PER_THREAD Move root_moves[MAX_MOVES]{};
constinit PER_THREAD int helper_index = 0;
constinit PER_THREAD HelperReport* own_report = nullptr;

void clear_root_results() {
    nodes_null = nodes_black = nodes_white = 0;
    tb_hits = 0;
    best_score = best_depth = 0;
    best_move = 0;
    // An empty list keeps unsearched_answer from returning a move of the last search.
    root_moves[0] = 0;
    // So low that no first score lies more than 25 below it.
    previous_score = -30000;
    easy_move = false;
}

void forget_thread_searches() {
    reset_history();
    clear_eval_cache();
    clear_move_gain();
}
