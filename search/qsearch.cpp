// Zero-window quiescence search: captures (and near the horizon quiet
// checks) until the position is quiet enough to trust its evaluation.
#include "movegen/see.h"
#include "search/node.h"

namespace {

// The reply to colour C's move just made: the check version only when the
// move gives check (a move from the quiet-check generator need not).
template <Color C> int search_reply(int v, int qdepth) {
    return move_gives_check<C>() ? -qsearch_check<Them<C>>(1 - v, qdepth) : -qsearch<Them<C>>(1 - v, qdepth);
}

// Searches colour C's move m (if legal) and raises best to its score. True
// when the score reached v: the lower bound is stored and best is the
// node's result.
template <Color C> bool reaches_value(Move m, int v, int qdepth, int& best) {
    if (!make_legal<C>(m, v - LOW_NODE_EVAL_MARGIN, v + LOW_NODE_EVAL_MARGIN)) return false;
    const int score = search_reply<C>(v, qdepth);
    take_back<C>(m);
    if (score <= best) return false;
    best = score;
    if (score < v) return false;
    tt_store_lower(pos->hash_key, m, 1, score);
    return true;
}

}  // namespace

template <Color C> int qsearch(int v, int qdepth) {
    constexpr Color O = Them<C>;
    HashProbe probe;
    if (quiescence_entry_answers(v, 1, probe)) return probe.score;

    const int eval = pos->eval_score;
    const int stand_pat = eval + 5;
    int best = stand_pat;
    if (best >= v) return best;

    // Far below the value, small captures cannot help: leave them out, but
    // credit an attacked pawn that could still be taken.
    Bitboard targets = men<O>();
    if (stand_pat < v - 160) {
        targets &= ~pieces<O>(PAWN);
        if (attacks_by<C>(pos) & pieces<O>(PAWN)) best = eval + 165;
        if (stand_pat < v - 500) {
            targets &= ~(pieces<O>(KNIGHT) | bishops<O>());
            if (stand_pat < v - 800) targets &= ~pieces<O>(ROOK);
        }
    }

    Move list[MAX_MOVES];
    Move* end = gen_captures<C>(list, targets);
    hash_move_first(list, end, probe.move, 0xffff0000u);
    const Bitboard shields = blockers_of<O>(pos);
    for (Move* cur = list; cur < end; ++cur) {
        const Move m = select_largest(cur, end);
        const bool searched =
            (m & CAPTURE_CLASS_MASK) || same_move(m, probe.move) || (shields & bit(move_from(m))) || see_ok<C>(m);
        if (!searched) continue;
        if (reaches_value<C>(m, v, qdepth - 1, best)) return best;
    }

    // Quiet checks only at the first two levels and not too far below v.
    if (qdepth >= -1 && eval >= v - (12 << (qdepth + 4)) - 100) {
        end = gen_checks<C>(list, targets);
        for (Move* cur = list; cur < end; ++cur)
            if (reaches_value<C>(*cur, v, qdepth - 1, best)) return best;
    }

    tt_store_upper(pos->hash_key, 1, best);
    return best;
}

template <Color C> int qsearch_check(int v, int qdepth) {
    constexpr Color O = Them<C>;
    HashProbe probe;
    if (quiescence_entry_answers(v, 1, probe)) return probe.score;

    // Near the value every evasion is tried and being mated is the baseline;
    // further below only captures, and the baseline is the static score.
    const int eval = pos->eval_score;
    int best;
    Bitboard targets;
    if (eval + 10 >= v) {
        best = ply_index() - MATE;
        targets = ~Bitboard(0);
    } else {
        best = eval + 10;
        targets = men<O>();
        if (eval + 10 < v - 200) {
            best = eval + 210;
            targets &= ~pieces<O>(PAWN);
            if (eval + 210 < v - 500) targets &= ~(pieces<O>(KNIGHT) | bishops<O>());
        }
    }

    Move list[MAX_MOVES];
    Move* const end = gen_evasions<C>(list, targets);
    const int child_depth = end - list <= 1 ? qdepth : qdepth - 1;
    hash_move_first(list, end, probe.move, 0xfff00000u);
    const bool may_prune = v > MATE_THRESHOLD_SEARCH;
    bool skipped = false;
    for (Move* cur = list; cur < end; ++cur) {
        const Move m = select_largest(cur, end);
        const bool hash = same_move(m, probe.move);
        // A losing interposition, or a quiet evasion whose positional gain
        // cannot reach the value.
        const bool losing_block = (m & MOVE_MARKER) && may_prune && !hash && !see_ok<C>(m);
        const bool futile_quiet = may_prune && !hash && board.squares[move_to(m)] == EMPTY && !(m & 0x6000) &&
            own_pieces<C>() && gain_of(board.squares[move_from(m)], m) + eval < v + 25;
        if (losing_block || futile_quiet) {
            skipped = true;
            continue;
        }
        if (reaches_value<C>(m, v, child_depth, best)) return best;
    }
    // Evasions were left out, so "mated" is not proven: fail just low.
    if (skipped && best < MATE_THRESHOLD_SEARCH) best = v - 1;

    tt_store_upper(pos->hash_key, 1, best);
    return best;
}

template int qsearch<White>(int, int);
template int qsearch<Black>(int, int);
template int qsearch_check<White>(int, int);
template int qsearch_check<Black>(int, int);
