// Exclusion searches: does the current position reach the value without
// one move x? They answer whether a hash move is singular. They behave like
// all nodes and keep their table entries under a key of their own, so that
// they never meet the entries of the normal search.
#include "movegen/see.h"
#include "search/full_node.h"

template <Color C> int exclusion_node(int v, int depth, Move x) {
    constexpr Color O = Them<C>;
    if (outside_zero_window(v)) return zero_window_limit(v);
    clear_next_move_slot();
    if (fifty_move_draw() || repetition()) return 0;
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
        if ((m & MOVE_IDENTITY) == x) continue;
        if (is_reversal(m, v)) {
            count.advance();
            continue;
        }
        if (picker.stage == STAGE_QUIET && depth < 20 && !shields_enemy_king<C>(m)) {
            if (count.k > 5 && !(m & 0xe000) && gain_before(m) + (6 << (depth - 6)) + eval < count.j) {
                count.advance();
                continue;
            }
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
            if (picker.stage == STAGE_QUIET && count.k > 2) {
                s = reply_cut<C>(v, depth + d - msb(Bitboard(count.h)) - 2);
                if (s >= v) s = reply_cut<C>(v, depth + d - 2);
            } else {
                s = reply_cut<C>(v, depth + d - 2);
            }
        }
        take_back<C>(m);

        if (s >= v) {
            if (was_quiet(m)) reward_quiet(m, depth);
            tt_store_lower(key, m, depth, s);
            return s;
        }
        count.advance();
        if (was_quiet(m) && eval > v - 50) punish_quiet(m, depth);
    }

    // No stalemate test: with x left out, having no move proves nothing.
    tt_store_upper(key, depth, v - 1);
    return v - 1;
}

template <Color C> int exclusion_node_check(int v, int depth, Move x) {
    constexpr Color O = Them<C>;
    if (outside_zero_window(v)) return zero_window_limit(v);
    clear_next_move_slot();
    if (fifty_move_draw() || repetition()) return 0;
    x &= MOVE_IDENTITY;
    const uint64_t key = exclusion_key<C>(x);
    const HashProbe probe = probe_mlu<C, EXCLUSION_CHECK_PROBE>(key, v, depth);
    if (probe.cut) return probe.score;
    const Move hash_move = probe.move && move_possible<C>(probe.move) ? probe.move : 0;

    int best = ply_index() - MATE;
    EvasionList list;
    start_evasions(list, hash_move);
    int c = 0;
    while (const Move m = next_evasion<C>(list, 0xffffffffu)) {
        if ((m & MOVE_IDENTITY) == x) continue;
        if (is_reversal(m, v)) {
            best = std::max(best, 0);
            ++c;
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
            tt_store_lower(key, m, std::max(depth, 1), s);
            return s;
        }
        ++c;
    }
    tt_store_upper(key, std::max(depth, 1), best);
    return best;
}

template int exclusion_node<White>(int, int, Move);
template int exclusion_node<Black>(int, int, Move);
template int exclusion_node_check<White>(int, int, Move);
template int exclusion_node_check<Black>(int, int, Move);
