// Full-window quiescence search at the leaves of the principal variation:
// wider than the zero-window one (losing captures at the first level, quiet
// checks for two more levels, quiet moves of large gain), and it keeps exact
// results with their move for the reported variation.
#include "movegen/see.h"
#include "search/node.h"

namespace {

// Any exact entry ends the node, whatever its depth; bounds only when they
// lie outside the window. Otherwise the probe yields the hash move. Always
// inlined, as the entry below: every node starts with them.
[[gnu::always_inline]] inline HashProbe probe_pv_quiescence(int alpha, int beta) {
    HashProbe probe{0, 0, false};
    int move_depth = 0;
    for_each_entry_of(pos->hash_key, [&](const TransEntry& e, TransEntry*) {
        if (e.flags & TT_EXACT) return cut_probe(probe, e.upper_score);
        if (e.lower_depth && e.lower_score >= beta) return cut_probe(probe, e.lower_score);
        if (e.upper_depth && e.upper_score <= alpha) return cut_probe(probe, e.upper_score);
        if (e.move && e.lower_depth > move_depth) {
            move_depth = e.lower_depth;
            probe.move = e.move;
        }
        return false;
    });
    return probe;
}

// The window and the best score and move found so far.
struct Window {
    int alpha;
    int beta;
    int best;
    Move best_move;
};

// Folds the score of move m into the window; true when it reaches beta
// (the lower bound is then stored).
inline bool raise(Window& w, Move m, int s) {
    if (s <= w.best) return false;
    w.best = s;
    if (s <= w.alpha) return false;
    if (s >= w.beta) {
        tt_store_lower(pos->hash_key, m, 1, s);
        return true;
    }
    w.alpha = s;
    w.best_move = m;
    return false;
}

// The same, but every score that raises alpha is stored at once with its
// move, not only the one that reaches beta.
inline bool raise_storing(Window& w, Move m, int s) {
    if (s <= w.best) return false;
    w.best = s;
    if (s <= w.alpha) return false;
    w.best_move = m;
    tt_store_lower(pos->hash_key, m, 1, s);
    if (s >= w.beta) return true;
    w.alpha = s;
    return false;
}

// Searches colour C's move m with the window; false when it was illegal.
// A move from the quiet-check generator need not give check after all, so
// the check version is entered only when it does.
template <Color C> bool search_move(Window& w, Move m, int qdepth, int& s) {
    if (!make_legal<C>(m, EVAL_WIDE_LO, EVAL_WIDE_HI)) return false;
    s = move_gives_check<C>() ? -pv_qsearch_check<Them<C>>(-w.beta, -w.alpha, qdepth)
                              : -pv_qsearch<Them<C>>(-w.beta, -w.alpha, qdepth);
    take_back<C>(m);
    return true;
}

inline int finish(const Window& w) {
    if (w.best_move)
        tt_store_exact(w.best_move, 1, w.best);
    else
        tt_store_upper(pos->hash_key, 1, w.best);
    return w.best;
}

// Draws, the mate-range window and the table answer a node before any move;
// otherwise the probe holds the hash move that orders the moves.
[[gnu::always_inline]] inline bool pv_entry_answers(int alpha, int beta, HashProbe& probe) {
    if (draw_by_rule())
        probe = {0, 0, true};
    else if (beta < -MATE)
        probe = {0, -MATE, true};
    else if (alpha > MATE)
        probe = {0, MATE, true};
    else
        probe = probe_pv_quiescence(alpha, beta);
    return probe.cut;
}

}  // namespace

template <Color C> int pv_qsearch(int alpha, int beta, int qdepth) {
    constexpr Color O = Them<C>;
    HashProbe probe;
    if (pv_entry_answers(alpha, beta, probe)) return probe.score;

    const int eval = pos->eval_score;
    const int stand_pat = eval + 5;
    if (stand_pat >= beta) return stand_pat;
    Window w{alpha, beta, stand_pat, 0};
    Bitboard targets = men<O>();
    if (stand_pat > alpha) {
        w.alpha = stand_pat;
    } else if (stand_pat < alpha - 160) {
        // Far below alpha small captures cannot help; what they might have
        // won is credited instead.
        targets &= ~pieces<O>(PAWN);
        if (stand_pat < alpha - 500) {
            targets &= ~(pieces<O>(KNIGHT) | bishops<O>());
            if (stand_pat < alpha - 800) targets &= ~pieces<O>(ROOK);
        }
        w.best = eval + 165;
    }

    Move list[MAX_MOVES];
    Move bad[MAX_MOVES];
    int bad_count = 0;
    Move* end = gen_captures<C>(list, targets);
    hash_move_first(list, end, probe.move, 0xffff0000u);
    int s;
    for (Move* cur = list; cur < end; ++cur) {
        const Move m = select_largest(cur, end);
        if (!(m & CAPTURE_CLASS_MASK) && !same_move(m, probe.move) && !see_ok<C>(m)) {
            bad[bad_count++] = m;
            continue;
        }
        if (search_move<C>(w, m, qdepth - 1, s) && raise(w, m, s)) return s;
    }
    // Losing captures only at the first level.
    if (qdepth > 0)
        for (int i = 0; i < bad_count; ++i)
            if (search_move<C>(w, bad[i], qdepth - 1, s) && raise(w, bad[i], s)) return s;

    if (qdepth >= -2 && eval >= w.alpha - (12 << (qdepth + 5)) - 100) {
        end = gen_checks<C>(list, targets);
        for (Move* cur = list; cur < end; ++cur)
            if (search_move<C>(w, *cur, qdepth - 1, s) && raise(w, *cur, s)) return s;
    }

    // Quiet moves whose positional gain could lift the score to alpha; each
    // one that raises alpha is stored at once.
    if (qdepth >= 0 && w.alpha <= eval + 150) {
        end = gen_gain_moves<C>(w.alpha - eval, list);
        for (Move* cur = list; cur < end; ++cur) {
            const Move m = *cur;
            if (!make_legal<C>(m, EVAL_WIDE_LO, EVAL_WIDE_HI)) continue;
            if (-pos->eval_score < w.alpha || move_gives_check<C>()) {
                take_back<C>(m);
                continue;
            }
            s = -pv_qsearch<O>(-w.beta, -w.alpha, 0);
            take_back<C>(m);
            if (raise_storing(w, m, s)) return s;
        }
    }
    return finish(w);
}

template <Color C> int pv_qsearch_check(int alpha, int beta, int qdepth) {
    constexpr Color O = Them<C>;
    HashProbe probe;
    if (pv_entry_answers(alpha, beta, probe)) return probe.score;

    // Near alpha every evasion is tried and being mated is the baseline;
    // further below only captures, and the baseline is the static score.
    const int e = pos->eval_score;
    Window w{alpha, beta, e + 10, 0};
    Bitboard targets = men<O>();
    if (e + 10 >= alpha) {
        w.best = ply_index() - MATE;
        targets = ~Bitboard(0);
    } else if (e + 10 < alpha - 200) {
        w.best = e + 210;
        targets &= ~pieces<O>(PAWN);
        if (e + 210 < alpha - 500) targets &= ~(pieces<O>(KNIGHT) | bishops<O>());
    }

    Move list[MAX_MOVES];
    Move* const end = gen_evasions<C>(list, targets);
    const int child_depth = end - list <= 1 ? qdepth : qdepth - 1;
    hash_move_first(list, end, probe.move, 0xfff00000u);
    int s;
    for (Move* cur = list; cur < end; ++cur) {
        const Move m = select_largest(cur, end);
        if (search_move<C>(w, m, child_depth, s) && raise_storing(w, m, s)) return s;
    }
    return finish(w);
}

template int pv_qsearch<White>(int, int, int);
template int pv_qsearch<Black>(int, int, int);
template int pv_qsearch_check<White>(int, int, int);
template int pv_qsearch_check<Black>(int, int, int);
