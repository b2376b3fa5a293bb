// All nodes: zero-window nodes expected to stay below their value, so every
// move has to be refuted. No internal deepening and no singular test; later
// quiet moves are reduced moderately and losing quiet moves pruned by the
// exchange test. The children are cut nodes.
//
// Exclusion searches: does the current position reach the value without
// one move x? They answer whether a hash move is singular. They behave like
// all nodes and keep their table entries under a key of their own, so that
// they never meet the entries of the normal search.
#include "search/full_node.h"

namespace {

// What sets an exclusion search apart from an all node.
struct AllNodeRules {
    ProbeRules probe;  // not in check
    ProbeRules check_probe;  // in check
    int count_margin;  // gain-pruning threshold above the value
    int gain_margin;  // gain-pruning margin at depth 6, doubled each half ply deeper
    bool excludes;  // leaves out x, under the exclusion key, with plain lower bounds
};
constexpr AllNodeRules ALL_NODE_RULES{ALL_NODE_PROBE, ALL_CHECK_PROBE, 35, 5, false};
constexpr AllNodeRules EXCLUSION_RULES{EXCLUSION_PROBE, EXCLUSION_CHECK_PROBE, 30, 6, true};

template <Color C, AllNodeRules R> [[gnu::always_inline]] inline uint64_t node_key(Move x) {
    if constexpr (R.excludes)
        return exclusion_key<C>(x);
    else
        return pos->hash_key;
}

// A move that reached the value: an all node marks its lower bound as its own.
template <AllNodeRules R> [[gnu::always_inline]] inline void store_refutation(uint64_t key, Move m, int depth, int s) {
    if constexpr (R.excludes)
        tt_store_lower(key, m, depth, s);
    else
        tt_store_all_lower(m, depth, s);
}

template <Color C, AllNodeRules R> [[gnu::always_inline]] inline int all_or_exclusion(int v, int depth, Move x) {
    constexpr Color O = Them<C>;
    if (int s; entry_answers(v, s)) return s;
    const uint64_t key = node_key<C, R>(x);
    const HashProbe probe = probe_mlu<C, R.probe>(key, v, depth);
    if (probe.cut) return probe.score;
    // Without a move left out, the tables know the position's worth.
    if constexpr (!R.excludes)
        if (int s; tables_answer(v, depth, probe.move, s)) return s;
    const Move hash_move = probe.move;
    const int eval = pos->eval_score;

    if (eval >= v && own_pieces<C>()) {
        const int s = null_move_search<C, cut_node<O>>(v, depth);
        if (s >= v) {
            if (!hash_move) store_refutation<R>(key, 0, depth, s);
            return s;
        }
    }

    MovePicker picker;
    start_picker<C>(picker, hash_move);
    const int f = captures_checks_mode<C>(picker, v, depth, 192);
    MoveCounters count{f, v + R.count_margin + 2 * f, 1 + f};

    const unsigned back = reversal_squares(v);
    while (const Move m = next_move<C>(picker)) {
        if (R.excludes && (m & MOVE_IDENTITY) == x) continue;
        if (goes_back(m, back)) {
            count.advance();
            continue;
        }
        if (picker.stage == STAGE_QUIET && depth < 20 && !shields_enemy_king<C>(m)) {
            // Late quiet moves whose recorded gain cannot close the gap.
            if (gain_pruned(m, count, R.gain_margin << (depth - 6), eval)) {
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
            store_refutation<R>(key, m, depth, s);
            return s;
        }
        count.advance();
    }

    // With x left out, having no move proves nothing: no stalemate test.
    if (!R.excludes && count.k == 0 && normal_mode_ended(picker)) return 0;
    tt_store_upper(key, depth, v - 1);
    return v - 1;
}

template <Color C, AllNodeRules R> [[gnu::always_inline]] inline int all_or_exclusion_check(int v, int depth, Move x) {
    if (int s; entry_answers(v, s)) return s;
    const uint64_t key = node_key<C, R>(x);
    const HashProbe probe = probe_mlu<C, R.check_probe>(key, v, depth);
    if (probe.cut) return probe.score;
    if constexpr (!R.excludes)
        if (int s; tables_answer(v, depth, probe.move, s)) return s;
    const Move hash_move = possible_hash_move<C>(probe.move);

    Move refutation = 0;
    const int best = evasions_against_cut<C>(v, depth, hash_move, x, refutation);
    if (refutation)
        store_refutation<R>(key, refutation, std::max(depth, 1), best);
    else
        tt_store_upper(key, std::max(depth, 1), best);
    return best;
}

}  // namespace

template <Color C> int all_node(int v, int depth) { return all_or_exclusion<C, ALL_NODE_RULES>(v, depth, 0); }
template <Color C> int all_node_check(int v, int depth) {
    return all_or_exclusion_check<C, ALL_NODE_RULES>(v, depth, 0);
}
template <Color C> int exclusion_node(int v, int depth, Move x) {
    return all_or_exclusion<C, EXCLUSION_RULES>(v, depth, x & MOVE_IDENTITY);
}
template <Color C> int exclusion_node_check(int v, int depth, Move x) {
    return all_or_exclusion_check<C, EXCLUSION_RULES>(v, depth, x & MOVE_IDENTITY);
}

template int all_node<White>(int, int);
template int all_node<Black>(int, int);
template int all_node_check<White>(int, int);
template int all_node_check<Black>(int, int);
template int exclusion_node<White>(int, int, Move);
template int exclusion_node<Black>(int, int, Move);
template int exclusion_node_check<White>(int, int, Move);
template int exclusion_node_check<Black>(int, int, Move);
