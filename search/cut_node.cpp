// Cut nodes: zero-window nodes expected to reach their value. The first
// move gets the effort (internal iterative deepening, a singular test of the
// hash move); later quiet moves are reduced hard, and the children are all
// nodes.
#include "search/full_node.h"

template <Color C> int cut_node(int v, int depth) {
    constexpr Color O = Them<C>;
    if (int s; entry_answers(v, s)) return s;
    const HashProbe probe = probe_mlu<C, CUT_NODE_PROBE>(pos->hash_key, v, depth);
    if (probe.cut) return probe.score;
    if (int s; tables_answer(v, depth, probe.move, s)) return s;
    Move hash_move = probe.move;
    const int eval = pos->eval_score;

    if (eval >= v && own_pieces<C>()) {
        const int s = null_move_search<C, all_node<O>>(v, depth);
        if (s >= v) {
            // A stored refutation is worth more than a bound without a move.
            if (!hash_move) tt_store_lower(pos->hash_key, 0, depth, s);
            return s;
        }
    }

    // Without a hash move, a shallower search finds the move to try first.
    if (!hash_move) {
        const int s = depth >= 12 ? cut_node<C>(v, depth - 4) : low_node<C>(v, depth - 4);
        if (s >= v) hash_move = next_move_slot();
    }

    int ext = 0;
    if (depth >= 16 && hash_move && move_possible<C>(hash_move))
        ext = singular_extension<exclusion_node<C>>(v, depth, hash_move);

    MovePicker picker;
    start_picker<C>(picker, hash_move);
    const int f = captures_checks_mode<C>(picker, v, depth, 240);
    MoveCounters count{f, v + 35 + 2 * f, 4 + f};

    // A recapture of what the opponent just took, with the hash move.
    const Square last_to = move_to(pos->move);
    const bool last_captured = pos->captured != 0;

    const unsigned back = reversal_squares(v);
    while (const Move m = next_move<C>(picker)) {
        if (goes_back(m, back)) {
            count.advance();
            continue;
        }
        // Late quiet moves whose recorded gain cannot close the gap.
        if (picker.stage == STAGE_QUIET && depth < 20 && !shields_enemy_king<C>(m) &&
            gain_pruned(m, count, 1 << (depth - 6), eval)) {
            count.advance();
            continue;
        }
        if (!make_legal<C>(m, v - FULL_NODE_EVAL_MARGIN, v + FULL_NODE_EVAL_MARGIN)) continue;

        const bool hash = same_move(m, hash_move);
        if (!hash) ext = 0;
        int d = passed_push<C>(m, hash ? 24 : 40) ? 1 : 0;
        if (hash && move_to(m) == last_to && last_captured) d += 1;
        d = std::max(d, ext);

        int s;
        if (move_gives_check<C>()) {
            s = -all_node_check<O>(1 - v, std::max(d, 1) + depth - 2);
        } else {
            if (late_move_pruned(count, 2, v, depth)) {
                take_back<C>(m);
                count.advance();
                continue;
            }
            if (picker.stage == STAGE_QUIET && d == 0) {
                s = reply_all<C>(v, depth - msb(Bitboard(count.h)) - 6);
                if (s >= v) s = reply_all<C>(v, depth - 2);
            } else {
                s = reply_all<C>(v, d + depth - 2);
            }
        }
        take_back<C>(m);

        if (learn_from(m, s, v, depth, eval)) {
            tt_store_lower(pos->hash_key, m, depth, s);
            return s;
        }
        count.advance();
    }

    // Nothing tried in normal mode: no legal move, stalemate.
    if (count.k == 0 && normal_mode_ended(picker)) return 0;
    tt_store_cut_upper(depth, v - 1);
    return v - 1;
}

template <Color C> int cut_node_check(int v, int depth) {
    constexpr Color O = Them<C>;
    if (int s; entry_answers(v, s)) return s;
    const HashProbe probe = probe_mlu<C, CUT_CHECK_PROBE>(pos->hash_key, v, depth);
    if (probe.cut) return probe.score;
    if (int s; tables_answer(v, depth, probe.move, s)) return s;
    const Move hash_move = possible_hash_move<C>(probe.move);

    int best = ply_index() - MATE;
    int ext = 0;
    if (depth >= 16 && hash_move) ext = singular_extension<exclusion_node_check<C>>(v, depth, hash_move);

    // Later evasions are reduced more the deeper the node.
    const int deep_cut = depth > 8 ? msb(Bitboard(depth - 7)) : 0;
    EvasionList list;
    start_evasions(list, hash_move);
    int c = 0;
    const unsigned back = reversal_squares(v);
    while (const Move m = next_evasion<C>(list, 0xffffffffu)) {
        if (!same_move(m, hash_move)) ext = 0;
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
            const int n = ext > 0 ? depth - 2 + ext : depth - 1;
            s = n < 8 ? -low_node_check<O>(1 - v, n) : -all_node_check<O>(1 - v, n);
        } else {
            bool refuted = false;
            if (c >= 1) {
                s = reply_all<C>(v, depth - 2 - (1 - b) - deep_cut - std::min(c, 2));
                refuted = s < v;
            }
            if (!refuted) {
                const int n = ext > 0 ? depth - 2 + ext : depth - 2 + b;
                s = n < 8 ? -low_node<O>(1 - v, n) : -all_node<O>(1 - v, n);
            }
        }
        take_back<C>(m);

        best = std::max(best, s);
        if (s >= v) {
            tt_store_lower(pos->hash_key, m, std::max(depth, 1), s);
            return s;
        }
        ++c;
    }
    tt_store_cut_upper(std::max(depth, 1), best);
    return best;
}

template int cut_node<White>(int, int);
template int cut_node<Black>(int, int);
template int cut_node_check<White>(int, int);
template int cut_node_check<Black>(int, int);
