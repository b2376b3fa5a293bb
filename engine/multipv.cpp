/*
 * Keeps the lines of a multi-line search in per-thread arrays. start_lines resets the counts,
 * finish_iteration_lines sorts the finished lines and saves them as the previous iteration, and
 * collect_lines fills the places a running iteration has not reached from that saved copy.
 */
#include "engine/multipv.h"

#include "engine/root_state.h"
#include "engine/settings.h"
#include "engine/table_root.h"

constinit PER_THREAD int line_count = 1;
constinit PER_THREAD RootLine current_lines[MAX_MULTIPV]{};
constinit PER_THREAD int lines_done = 0;
constinit PER_THREAD RootLine previous_lines[MAX_MULTIPV]{};
constinit PER_THREAD int previous_count = 0;

void start_lines(int count) {
    line_count = count;
    lines_done = 0;
    previous_count = 0;
}

// Lines come in the order of the tables' ranks of their moves, and by
// score within a rank.
static bool outranked(const RootLine& a, const RootLine& b) {
    // The strict comparison leaves equal scores in order, and a differing rank stops the shift, so
    // no line moves past one of another rank.
    return a.score < b.score && table_rank(a.move) == table_rank(b.move);
}

void finish_iteration_lines(Move* root_moves) {
    // Insertion sort: stable, and the lines are nearly in order already.
    for (int i = 1; i < lines_done; ++i) {
        const RootLine line = current_lines[i];
        int j = i;
        for (; j > 0 && outranked(current_lines[j - 1], line); --j) current_lines[j] = current_lines[j - 1];
        current_lines[j] = line;
    }
    for (int i = 0; i < lines_done; ++i) {
        root_moves[i] = current_lines[i].move;
        previous_lines[i] = current_lines[i];
    }
    previous_count = lines_done;
    // Needs at least one finished line: with lines_done at 0, entry 0 would be a leftover.
    best_move = current_lines[0].move;
    best_score = current_lines[0].score;
}

static bool shown_already(const RootLine* shown, int count, Move m) {
    for (int i = 0; i < count; ++i)
        if (shown[i].move == m) return true;
    return false;
}

int collect_lines(RootLine* shown) {
    int count = 0;
    shown[count++] = RootLine{best_move, best_score, best_depth};
    for (int i = 1; i < lines_done; ++i) shown[count++] = current_lines[i];
    // With line_count 3, only B finished and A, B, C saved, the result is B, A, C.
    for (int i = 0; i < previous_count && count < line_count; ++i)
        if (!shown_already(shown, count, previous_lines[i].move)) shown[count++] = previous_lines[i];
    return count;
}
