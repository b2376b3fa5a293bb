// Principal-variation nodes: full window, no null move and no reductions.
// They extend generously, deepen internally to find their first move, test
// the hash move for singularity and keep the table filled with the exact
// results the principal variation is read back from.
#include "search/full_node.h"
#include "search/search.h"

namespace {

// Evasions in the picker's own list, returned in order: the hash move
// first, then captures by value, the killers and the rest by history.
// Returns how many were generated.
template <Color C> int prepare_evasions(MovePicker& picker, Move hash_move) {
    Move* const end = gen_evasions<C>(picker.moves, ~Bitboard(0));
    hash_move_first(picker.moves, end, hash_move, 0xffff0000u);
    order_evasions(picker.moves, end, 0xffffffffu);
    picker.stage = PICK_PREPARED;
    picker.read_index = 0;
    return int(end - picker.moves);
}

// The extension of colour C's move just made, in half plies.
template <Color C> int pv_extension(Move m, bool check, int in_check) {
    if (passed_push<C>(m, 40)) return 2;
    if (pos->captured || check || (in_check && phase_of(pos->material_index) >= 18) || passed_push<C>(m, 24)) return 1;
    return 0;
}

}  // namespace

template <Color C> int pv_node(int alpha, int beta, int depth, int in_check) {
    constexpr Color O = Them<C>;
    if (beta < -MATE) return -MATE;
    if (alpha > MATE) return MATE;
    if (depth <= 1) return in_check ? pv_qsearch_check<C>(alpha, beta, 1) : pv_qsearch<C>(alpha, beta, 1);
    if (draw_by_rule()) return 0;
    clear_next_move_slot();

    // Only an exact result of enough depth ends a PV node, and only under a
    // clock: in analysis the line is always searched again.
    Move hash_move = 0;
    int hash_move_depth = 0;
    int stored_depth = 0;
    HashProbe exact{0, 0, false};
    for_each_entry_of(pos->hash_key, [&](const TransEntry& e, TransEntry* at) {
        if (e.move && e.lower_depth > hash_move_depth) {
            hash_move_depth = e.lower_depth;
            hash_move = e.move;
            next_move_slot() = e.move;
        }
        const bool lower_deeper = e.lower_depth > e.upper_depth;
        const int bound_depth = lower_deeper ? e.lower_depth : e.upper_depth;
        stored_depth = std::max(stored_depth, bound_depth);
        if ((e.flags & TT_EXACT) && bound_depth >= depth) {
            touch_entry(at);
            if (!search_unlimited) return cut_probe(exact, lower_deeper ? e.lower_score : e.upper_score);
        }
        return false;
    });
    if (exact.cut) return exact.score;

    // A result of the tables that decides the window ends the node; a win
    // short of beta still raises alpha to it, and a loss caps the result.
    int table_floor = -MATE, table_ceiling = MATE;
    if (within_probe_men()) {
        const TableResult r = probe_tables(depth);
        if (r.bounds == (TT_LOWER | TT_UPPER)) {
            tt_store_exact(0, depth, r.score);
            return r.score;
        }
        if ((r.bounds & TT_LOWER) && r.score >= beta) {
            tt_store_lower(pos->hash_key, hash_move, depth, r.score);
            return r.score;
        }
        if ((r.bounds & TT_UPPER) && r.score <= alpha) {
            tt_store_upper(pos->hash_key, depth, r.score);
            return r.score;
        }
        if (r.bounds & TT_LOWER) alpha = std::max(alpha, table_floor = r.score);
        if (r.bounds & TT_UPPER) table_ceiling = r.score;
    }

    // Internal iterative deepening with a window widened by depth, when there
    // is no hash move or only one from far shallower searches.
    const int d = depth;
    if ((!hash_move && d >= 6) || (hash_move && d >= 10 && d > stored_depth + 8)) {
        bool deeper = true;
        if (d >= 10) {
            deeper = pv_node<C>(alpha - d, beta + d, d - 8, in_check) > alpha - d;
            if (deeper) hash_move = next_move_slot();
            // Above the widened alpha with no move means no legal move at all
            // (mate or stalemate): a deeper step would only repeat that, and
            // each such step deepens twice itself, exponentially in depth.
            if (!hash_move) deeper = false;
        }
        if (deeper && pv_node<C>(alpha - d, beta + d, d - 4, in_check) > alpha - d) hash_move = next_move_slot();
    }

    // t extends the hash move when it is tried first: single and double
    // replies to a check, and singular moves.
    MovePicker picker;
    start_picker<C>(picker, hash_move);
    int t = 0;
    if (in_check) {
        const int replies = prepare_evasions<C>(picker, hash_move);
        t = replies <= 1 ? 2 : replies == 2 ? 1 : 0;
    }

    // Singular test: a shallower full-window score of the hash move, then
    // whether every other move stays half a depth (and a whole depth) below it.
    if (depth >= 16 && hash_move && t < 2 && move_possible<C>(hash_move) &&
        make_legal<C>(hash_move, EVAL_WIDE_LO, EVAL_WIDE_HI)) {
        const int s = -pv_node<O>(-beta, -alpha, depth - 10, move_gives_check<C>() ? 1 : 0);
        take_back<C>(hash_move);
        const int half = depth / 2;
        const int r = depth - std::min(half, 12);
        auto excluded = in_check ? exclusion_node_check<C> : exclusion_node<C>;
        if (excluded(s - half, r, hash_move) < s - half) {
            t = 1;
            if (excluded(s - depth, r, hash_move) < s - depth) t = 2;
        }
    }

    int best = NOTHING_SEARCHED;
    Move best_move = 0;
    bool best_quiet = false;
    while (const Move m = next_move<C>(picker)) {
        if (is_reversal(m, alpha)) {
            best = std::max(best, 0);
            continue;
        }
        if (!make_legal<C>(m, EVAL_WIDE_LO, EVAL_WIDE_HI)) continue;
        const bool check = move_gives_check<C>();
        const bool hash = same_move(m, hash_move);
        if (!hash) t = 0;
        const int n = depth - 2 + std::max(pv_extension<C>(m, check, in_check), t);

        int s;
        if (n <= 1 || hash) {
            s = -pv_node<O>(-beta, -alpha, n, check);
        } else {
            s = zero_window_reply<C>(alpha, n, check);
            if (s > alpha) s = -pv_node<O>(-beta, -alpha, n, check);
        }
        take_back<C>(m);

        const bool quiet = was_quiet(m);
        if (s <= alpha && quiet && pos->eval_score > alpha - 50) punish_quiet(m, depth);
        if (s > best) {
            best = s;
            if (s > alpha) {
                tt_store_lower(pos->hash_key, m, depth, s);
                if (s >= beta) {
                    if (quiet) reward_quiet(m, depth);
                    return s;
                }
                alpha = s;
                best_move = m;
                best_quiet = quiet;
            }
        }
    }

    next_move_slot() = uint16_t(best_move & MOVE_IDENTITY);
    if (best == NOTHING_SEARCHED) return in_check ? ply_index() - MATE : 0;
    if (best < table_floor) {
        tt_store_lower(pos->hash_key, 0, depth, table_floor);
        return table_floor;
    }
    best = std::min(best, table_ceiling);
    if (!best_move) {
        tt_store_upper(pos->hash_key, depth, best);
        return best;
    }
    if (best_quiet) reward_quiet(best_move, depth);
    tt_store_exact(best_move, depth, best);
    return best;
}

template int pv_node<White>(int, int, int, int);
template int pv_node<Black>(int, int, int, int);
