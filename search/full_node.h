// What the cut, all and exclusion nodes (and their check versions) share:
// the picker set-up with its captures-and-checks mode, the move counters,
// the passed-pawn test of the extensions, the null move and the choice of
// routine for a child.
#pragma once

#include <algorithm>

#include "eval/masks.h"
#include "movegen/picker.h"
#include "search/node.h"

// The picker of a node not in check, in normal mode.
template <Color C> inline void start_picker(MovePicker& picker, Move hash_move) {
    picker.stage = PICK_NORMAL;
    picker.gain_threshold = 0;
    picker.deferred_count = 0;
    picker.hash_move = int(hash_move & MOVE_IDENTITY);
    picker.read_index = 0;
    picker.targets = men<Them<C>>();
}

// Far below the value only captures and checks can help: switch the picker
// to that mode when the gap reaches 48 * depth - entry_margin, and drop pawn
// captures too from 48 * depth - 96. Deep nodes always search everything.
// Returns 1 when the mode was switched.
template <Color C> inline int captures_checks_mode(MovePicker& picker, int v, int depth, int entry_margin) {
    const int gap = v - pos->eval_score;
    if (depth >= 20 || gap < 48 * depth - entry_margin) return 0;
    picker.stage = PICK_CAPTURES_CHECKS;
    if (gap >= 48 * depth - 96) picker.targets &= ~pieces<Them<C>>(PAWN);
    return 1;
}

// A normal-mode picker ends in stages 0 to 6, the others beyond 7.
inline bool normal_mode_ended(const MovePicker& picker) { return picker.stage <= 7; }

// The three counters of the full zero-window nodes, advanced together for
// every move tried or pruned: the move count, the gain-pruning threshold
// and the reduction counter.
struct MoveCounters {
    int k;
    int j;
    int h;
    void advance() {
        k += 1;
        j += 2;
        h += 1;
    }
};

// After colour C's move m: did a pawn arrive on a square at least `from_rank`
// squares up the board (24 = fourth rank, 40 = sixth, in C's view) with no
// enemy pawn ahead of it on its own or a neighbouring file?
template <Color C> inline bool passed_push(Move m, Square from_rank) {
    const Square to = move_to(m);
    return board.squares[to] == piece_code<C>(PAWN) && relative_square<C>(to) >= from_rank &&
           !(passed_span<C>(to) & pieces<Them<C>>(PAWN));
}

// Children of colour C's move at depth n, scored from C's view: quiescence
// at 1 or less, the low-depth node up to 7, the full node Full above.
template <Color C, int (*Full)(int, int)> inline int reply(int v, int n) {
    if (n <= 1) return -qsearch<Them<C>>(1 - v, 0);
    if (n > 7) return -Full(1 - v, n);
    return -low_node<Them<C>>(1 - v, n);
}
// Below a cut node the children are all nodes; below all and exclusion
// nodes, cut nodes.
template <Color C> inline int reply_all(int v, int n) { return reply<C, all_node<Them<C>>>(v, n); }
template <Color C> inline int reply_cut(int v, int n) { return reply<C, cut_node<Them<C>>>(v, n); }

// Passing: if the opponent cannot reach 1 - v even with a free move, the
// position is worth at least v. Full is the opponent's node kind below us.
template <Color C, int (*Full)(int, int)> inline int null_move_search(int v, int depth) {
    const int n = null_move_depth(depth, pos->eval_score - v);
    make_null_move();
    const int s = reply<C, Full>(v, n);
    unmake_null_move();
    return s;
}

// Singular test of the hash move: when leaving it out costs depth (and then
// twice depth) points, it is extended by one or two half plies, more near
// the root. X is the exclusion node of the side to move.
template <int (*X)(int, int, Move)> inline int singular_extension(int v, int depth, Move hash_move) {
    const int r = depth - std::min(depth / 2, 12);
    if (X(v - depth, r, hash_move) >= v - depth) return 0;
    int ext = 4 * ply_index() <= depth ? 2 : 1;
    if (X(v - 2 * depth, r, hash_move) < v - 2 * depth) {
        ext += 1;
        if (8 * ply_index() <= depth) ext += 1;
    }
    return ext;
}

// The pieces standing alone between a slider of colour C and the enemy king:
// their moves may uncover a check, so several prunings spare them.
template <Color C> inline bool shields_enemy_king(Move m) {
    return (blockers_of<Them<C>>(pos) & bit(move_from(m))) != 0;
}

// The positional gain recorded for m, read before m is made.
inline int gain_before(Move m) { return gain_of(board.squares[move_from(m)], m); }
