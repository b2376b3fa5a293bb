// What the cut, all and exclusion nodes (and their check versions) share:
// the entry, the picker's captures-and-checks mode, the move counters and
// the prunings built on them, the passed-pawn test of the extensions, the
// null move, the choice of routine for a child and the evasion loop of the
// all and exclusion nodes.
#pragma once

#include <type_traits>

#include <algorithm>

#include "eval/masks.h"
#include "movegen/picker.h"
#include "movegen/see.h"
#include "search/node.h"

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

// Entry of the zero-window full nodes: values beyond the mate range answer
// themselves, a draw by the fifty-move rule or by repetition scores 0.
// Returns true with the node's answer in s.
inline bool entry_answers(int v, int& s) {
    if (outside_zero_window(v)) {
        s = zero_window_limit(v);
        return true;
    }
    clear_next_move_slot();
    if (draw_by_rule()) {
        s = 0;
        return true;
    }
    return false;
}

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
// Lives in frames that the abort jump leaves without running destructors.
static_assert(std::is_trivially_destructible_v<MoveCounters>);

// The positional gain recorded for m, read before m is made.
inline int gain_before(Move m) { return gain_of(board.squares[move_from(m)], m); }

// A late quiet move whose recorded gain, with margin, cannot lift the
// evaluation to the gain-pruning threshold. Read before m is made.
inline bool gain_pruned(Move m, const MoveCounters& count, int margin, int eval) {
    return count.k > 5 && !(m & 0xe000) && gain_before(m) + margin + eval < count.j;
}

// Well below the value, a quiet move that loses material is not worth a
// search, unless it is a king move or a direct check.
template <Color C> inline bool losing_quiet(Move m, int v, int depth, int eval) {
    return (2 << (depth - 6)) + eval < v + 125 && move_from(m) != king_square<C>() && !(m & MOVE_MARKER) &&
        !see_ok<C>(m);
}

// Late-move pruning on the static score of the reply, with the move made:
// after more than min_k moves, a quiet move that leaves the opponent well
// above the value is taken back unsearched.
inline bool late_move_pruned(const MoveCounters& count, int min_k, int v, int depth) {
    return count.k > min_k && depth < 20 && pos->captured == 0 &&
        (2 << (depth - 6)) - pos->eval_score < count.k + v - 15;
}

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

// The evasion loop of the all and exclusion nodes in check; x is the move an
// exclusion search leaves out (0: none). Every evasion is answered by a cut
// node, the later quiet ones first at a reduced depth. Returns the best
// score; a move that reached v ends the loop and is left in refutation.
template <Color C> inline int evasions_against_cut(int v, int depth, Move hash_move, Move x, Move& refutation) {
    constexpr Color O = Them<C>;
    int best = ply_index() - MATE;
    EvasionList list;
    start_evasions(list, hash_move);
    int c = 0;
    const unsigned back = reversal_squares(v);
    while (const Move m = next_evasion<C>(list, 0xffffffffu)) {
        if (x && (m & MOVE_IDENTITY) == x) continue;
        if (goes_back(m, back)) {
            ++c;
            best = std::max(best, 0);
            continue;
        }
        if (!make_legal<C>(m, v - FULL_NODE_EVAL_MARGIN, v + FULL_NODE_EVAL_MARGIN)) continue;
        // With much material on the board a quiet evasion keeps its half ply.
        const int b = phase_of(pos->material_index) >= 18 ? 1 : 0;

        int s;
        if (move_gives_check<C>()) {
            const int n = depth - 1;
            s = n > 7 ? -cut_node_check<O>(1 - v, n) : -low_node_check<O>(1 - v, n);
        } else {
            bool refuted = false;
            if (c > 0) {
                s = reply_cut<C>(v, depth - 2 + b - std::min(c, 2));
                refuted = s < v;
            }
            if (!refuted) s = reply_cut<C>(v, depth - 2 + b);
        }
        take_back<C>(m);

        best = std::max(best, s);
        if (s >= v) {
            refutation = m;
            return s;
        }
        ++c;
    }
    return best;
}
