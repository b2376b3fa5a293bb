// All nodes: zero-window nodes expected to stay below their value, so every
// move has to be refuted. No internal deepening and no singular test; later
// quiet moves are reduced moderately and losing quiet moves pruned by the
// exchange test. The children are cut nodes.
#include "search/full_node.h"

template <Color C> int all_node(int v, int depth) {
    constexpr Color O = Them<C>;
    if (int s; entry_answers(v, s)) return s;
    const HashProbe probe = probe_mlu<C, ALL_NODE_PROBE>(pos->hash_key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = probe.move;
    const int eval = pos->eval_score;

    if (eval >= v && own_pieces<C>()) {
        const int s = null_move_search<C, cut_node<O>>(v, depth);
        if (s >= v) {
            if (!hash_move) tt_store_all_lower(0, depth, s);
            return s;
        }
    }

    MovePicker picker;
    start_picker<C>(picker, hash_move);
    const int f = captures_checks_mode<C>(picker, v, depth, 192);
    MoveCounters count{f, v + 35 + 2 * f, 1 + f};

    while (const Move m = next_move<C>(picker)) {
        if (is_reversal(m, v)) {
            count.advance();
            continue;
        }
        if (picker.stage == STAGE_QUIET && depth < 20 && !shields_enemy_king<C>(m)) {
            // Late quiet moves whose recorded gain cannot close the gap.
            if (gain_pruned(m, count, 5 << (depth - 6), eval)) {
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
            if (picker.stage == STAGE_QUIET && count.k >= 3) {
                s = reply_cut<C>(v, depth + d - msb(Bitboard(count.h)) - 2);
                if (s >= v) s = reply_cut<C>(v, depth + d - 2);
            } else {
                s = reply_cut<C>(v, depth + d - 2);
            }
        }
        take_back<C>(m);

        if (learn_from(m, s, v, depth, eval)) {
            tt_store_all_lower(m, depth, s);
            return s;
        }
        count.advance();
    }

    if (count.k == 0 && normal_mode_ended(picker)) return 0;
    tt_store_upper(pos->hash_key, depth, v - 1);
    return v - 1;
}

template <Color C> int all_node_check(int v, int depth) {
    if (int s; entry_answers(v, s)) return s;
    const HashProbe probe = probe_mlu<C, ALL_CHECK_PROBE>(pos->hash_key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = possible_hash_move<C>(probe.move);

    Move refutation = 0;
    const int best = evasions_against_cut<C>(v, depth, hash_move, 0, refutation);
    if (refutation)
        tt_store_all_lower(refutation, std::max(depth, 1), best);
    else
        tt_store_upper(pos->hash_key, std::max(depth, 1), best);
    return best;
}

template int all_node<White>(int, int);
template int all_node<Black>(int, int);
template int all_node_check<White>(int, int);
template int all_node_check<Black>(int, int);
