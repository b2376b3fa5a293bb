#include "engine/pv_walk.h"

#include <algorithm>
#include <cstdlib>

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "search/draw_rules.h"
#include "search/search.h"
#include "search/tt.h"

// Relies on set_up_root having zeroed the records above the root: keys in records 2 to 5 and none
// in 6 give 5.
int selective_depth() {
    int n = 1;
    while (n < PLY_STACK_SIZE - 2 && ply_stack[1 + n].hash_key != 0) ++n;
    return n;
}

int line_length_limit(int score) {
    if (std::abs(score) <= MATE_THRESHOLD) return MAX_PV_MOVES;
    return std::min(MATE - std::abs(score), MAX_PV_MOVES);
}

static bool move_possible_now(Move m) {
    return board.side_to_move == White ? move_possible<White>(m) : move_possible<Black>(m);
}

static bool key_seen(const uint64_t* keys, int count, uint64_t key) {
    for (int i = 0; i < count; ++i)
        if (keys[i] == key) return true;
    return false;
}

// After a move of the line: whether the line ends here. The table may hold
// moves past a draw the search scored, or past the mate claimed, from
// another search of the same positions; they are not what this score says.
static bool line_ends_here(int length, int limit) { return length >= limit || fifty_move_draw() || repetition(); }

void walk_principal_variation(Move first, int score, PrincipalVariation& line) {
    line.length = 0;
    const int limit = line_length_limit(score);
    if (first == 0 || limit == 0) return;
    uint64_t keys[MAX_PV_MOVES + 1];
    int key_count = 0;
    keys[key_count++] = pos->hash_key;
    Move m = first;
    for (;;) {
        play_move_uncounted(m);
        line.moves[line.length++] = m;
        evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
        if (line_ends_here(line.length, limit) || key_seen(keys, key_count, pos->hash_key)) break;
        keys[key_count++] = pos->hash_key;
        m = pv_entry_of(pos->hash_key).move;
        if (m == 0 || !move_possible_now(m) || key_count > MAX_PV_MOVES) break;
    }
    for (int i = line.length; i > 0; --i) undo_last_move(line.moves[i - 1]);
}
