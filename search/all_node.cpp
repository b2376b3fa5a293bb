// All nodes: zero-window nodes expected to stay below their value, so every
// move has to be refuted. No internal deepening and no singular test; later
// quiet moves are reduced moderately and losing quiet moves pruned by the
// exchange test. The children are cut nodes.
#include "movegen/see.h"
#include "search/full_node.h"

template <Color C> int all_node(int v, int depth) {
    constexpr Color O = Them<C>;
    if (outside_zero_window(v)) return zero_window_limit(v);
    clear_next_move_slot();
    if (fifty_move_draw() || repetition()) return 0;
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
            if (count.k > 5 && !(m & 0xe000) && gain_before(m) + (5 << (depth - 6)) + eval < count.j) {
                count.advance();
                continue;
            }
            // Well below the value, a quiet move that loses material is not
            // worth a search, unless it is a king move or a direct check.
            if ((2 << (depth - 6)) + eval < v + 125 && move_from(m) != king_square<C>() && !(m & MOVE_MARKER) &&
                !see_ok<C>(m)) {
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
            if (count.k > 5 && depth < 20 && pos->captured == 0 &&
                (2 << (depth - 6)) - pos->eval_score < count.k + v - 15) {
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

        if (s >= v) {
            if (was_quiet(m)) reward_quiet(m, depth);
            tt_store_all_lower(m, depth, s);
            return s;
        }
        count.advance();
        if (was_quiet(m) && eval > v - 50) punish_quiet(m, depth);
    }

    if (count.k == 0 && normal_mode_ended(picker)) return 0;
    tt_store_upper(pos->hash_key, depth, v - 1);
    return v - 1;
}

template <Color C> int all_node_check(int v, int depth) {
    constexpr Color O = Them<C>;
    if (outside_zero_window(v)) return zero_window_limit(v);
    clear_next_move_slot();
    if (fifty_move_draw() || repetition()) return 0;
    const HashProbe probe = probe_mlu<C, ALL_CHECK_PROBE>(pos->hash_key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = probe.move && move_possible<C>(probe.move) ? probe.move : 0;

    int best = ply_index() - MATE;
    EvasionList list;
    start_evasions(list, hash_move);
    int c = 0;
    while (const Move m = next_evasion<C>(list, 0xffffffffu)) {
        if (is_reversal(m, v)) {
            ++c;
            best = std::max(best, 0);
            continue;
        }
        if (!make_legal<C>(m, v - FULL_NODE_EVAL_MARGIN, v + FULL_NODE_EVAL_MARGIN)) continue;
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
            tt_store_all_lower(m, std::max(depth, 1), s);
            return s;
        }
        ++c;
    }
    tt_store_upper(pos->hash_key, std::max(depth, 1), best);
    return best;
}

template int all_node<White>(int, int);
template int all_node<Black>(int, int);
template int all_node_check<White>(int, int);
template int all_node_check<Black>(int, int);
