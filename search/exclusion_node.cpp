// Exclusion searches: does the current position reach the value without
// one move x? They answer whether a hash move is singular. They behave like
// all nodes and keep their table entries under a key of their own, so that
// they never meet the entries of the normal search.
#include "search/full_node.h"

// singular_extension calls this with value and depth lowered: from v 100 at depth 16 it asks
// whether the moves other than x reach 84 at depth 16 - 8 = 8, and 83 or less earns x an
// extension.
template <Color C> int exclusion_node(int v, int depth, Move x) {
    constexpr Color O = Them<C>;
    if (int s; entry_answers(v, s)) return s;
    // The key and the comparison in the loop both use the identity bits alone, so x finds its
    // entry and its match whatever other bits it carries.
    x &= MOVE_IDENTITY;
    const uint64_t key = exclusion_key<C>(x);
    const HashProbe probe = probe_mlu<C, EXCLUSION_PROBE>(key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = probe.move;
    const int eval = pos->eval_score;

    if (eval >= v && own_pieces<C>()) {
        const int s = null_move_search<C, cut_node<O>>(v, depth);
        if (s >= v) {
            if (!hash_move) tt_store_lower(key, 0, depth, s);
            return s;
        }
    }

    MovePicker picker;
    start_picker<C>(picker, hash_move);
    const int f = captures_checks_mode<C>(picker, v, depth, 192);
    MoveCounters count{f, v + 30 + 2 * f, 1 + f};

    while (const Move m = next_move<C>(picker)) {
        // x is skipped without advancing the counters, so later moves are pruned and reduced as if
        // it did not exist.
        if ((m & MOVE_IDENTITY) == x) continue;
        if (is_reversal(m, v)) {
            count.advance();
            continue;
        }
        if (picker.stage == STAGE_QUIET && depth < 20 && !shields_enemy_king<C>(m)) {
            // With f 0, six counted moves give k 6 and j v + 42. At depth 8 the margin is 6 << 2 =
            // 24, so a move can go when its gain plus eval is below v + 18.
            if (gain_pruned(m, count, 6 << (depth - 6), eval)) {
                count.advance();
                continue;
            }
            if (losing_quiet<C>(m, v, depth, eval)) {
                count.advance();
                continue;
            }
        }
        if (!make_legal<C>(m, v - FULL_NODE_EVAL_MARGIN, v + FULL_NODE_EVAL_MARGIN)) continue;
        const int d = passed_push<C>(m, 40) ? 1 : 0;

        int s;
        if (move_gives_check<C>()) {
            s = -cut_node_check<O>(1 - v, depth - 1);
        } else {
            if (late_move_pruned(count, 5, v, depth)) {
                take_back<C>(m);
                count.advance();
                continue;
            }
            // h stays k + 1, so reductions start at msb(4), with k at 3. A reduced score below v
            // stands; one that reaches v must be confirmed at the normal depth.
            if (picker.stage == STAGE_QUIET && count.k > 2) {
                s = reply_cut<C>(v, depth + d - msb(Bitboard(count.h)) - 2);
                if (s >= v) s = reply_cut<C>(v, depth + d - 2);
            } else {
                s = reply_cut<C>(v, depth + d - 2);
            }
        }
        take_back<C>(m);

        if (learn_from(m, s, v, depth, eval)) {
            tt_store_lower(key, m, depth, s);
            return s;
        }
        count.advance();
    }

    // No stalemate test: with x left out, having no move proves nothing.
    tt_store_upper(key, depth, v - 1);
    return v - 1;
}

template <Color C> int exclusion_node_check(int v, int depth, Move x) {
    if (int s; entry_answers(v, s)) return s;
    x &= MOVE_IDENTITY;
    const uint64_t key = exclusion_key<C>(x);
    const HashProbe probe = probe_mlu<C, EXCLUSION_CHECK_PROBE>(key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = possible_hash_move<C>(probe.move);

    Move refutation = 0;
    // The loop starts from the mated score for this ply, so when x is the only legal evasion that
    // score comes back and is stored as an upper bound.
    const int best = evasions_against_cut<C>(v, depth, hash_move, x, refutation);
    if (refutation)
        tt_store_lower(key, refutation, std::max(depth, 1), best);
    else
        tt_store_upper(key, std::max(depth, 1), best);
    return best;
}

template int exclusion_node<White>(int, int, Move);
template int exclusion_node<Black>(int, int, Move);
template int exclusion_node_check<White>(int, int, Move);
template int exclusion_node_check<Black>(int, int, Move);
