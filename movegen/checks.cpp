// Checking moves for quiescence and shallow nodes: discovered checks first,
// then direct checks that do not simply lose the checking piece.
#include "board/attacks.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"
#include "movegen/see.h"

namespace {

inline Move* plain_moves(Move* list, Square from, Bitboard dests) {
    while (dests) *list++ = make_move_word(from, pop_lsb(dests));
    return list;
}

template <Color C> inline Move* safe_checks(Move* list, Square from, Bitboard dests) {
    while (dests) {
        const Move m = make_move_word(from, pop_lsb(dests));
        if (see_ok<C>(m)) *list++ = m;
    }
    return list;
}

// Moves of our men that stand between one of our sliders and the enemy king.
template <Color C> Move* discovered_checks(Move* list, Square k, Bitboard targets) {
    constexpr int PUSH = pawn_push<C>();
    const Bitboard empty = ~board.occupied;
    const Bitboard enemies = men<Them<C>>() & targets;
    for (Bitboard b = blockers_of<Them<C>>(pos) & men<C>(); b;) {
        const Square s = pop_lsb(b);
        switch (piece_kind(board.squares[s])) {
        case PAWN:
            // From the seventh rank every pawn move promotes: those moves are
            // generated with their promotion codes elsewhere.
            if (relative_rank<C>(s) == 6) break;
            if (file_of(s) != file_of(k) && (empty & bit(s + PUSH))) {
                *list++ = make_move_word(s, s + PUSH);
                if (relative_rank<C>(s) == 1 && (empty & bit(s + 2 * PUSH))) *list++ = make_move_word(s, s + 2 * PUSH);
            }
            if (file_of(s) != 7 && (enemies & bit(s + CAPTURE_RIGHT<C>)))
                *list++ = make_move_word(s, s + CAPTURE_RIGHT<C>);
            if (file_of(s) != 0 && (enemies & bit(s + CAPTURE_LEFT<C>)))
                *list++ = make_move_word(s, s + CAPTURE_LEFT<C>);
            break;
        case KNIGHT: list = plain_moves(list, s, knight_attacks[s] & targets); break;
        case KING: {
            // The king must leave every line of the blocked kind through k.
            const Bitboard off_line = (rook_rays[k] & bit(s)) ? not_rook_rays[k] : not_bishop_rays[k];
            list = plain_moves(list, s, king_attacks[s] & targets & ~attacks_by<Them<C>>(pos) & off_line);
            break;
        }
        case BISHOP_LIGHT:
        case BISHOP_DARK: list = plain_moves(list, s, bishop_attacks(s) & targets); break;
        case ROOK: list = plain_moves(list, s, rook_attacks(s) & targets); break;
        default:  // a queen uncovers only lines it could check along itself
            break;
        }
    }
    return list;
}

// A pawn step onto a square from which it checks, when the square is
// supported by our attacks or by a rook or queen behind the pawn.
template <Color C> Move* pawn_step_check(Move* list, Square to, bool king_rank_five) {
    constexpr int PUSH = pawn_push<C>();
    const int pawn = piece_code<C>(PAWN);
    const Bitboard heavy = pieces<C>(ROOK) | pieces<C>(QUEEN);
    const bool attacked = attacks_by<C>(pos) & bit(to);
    const Square one = to - PUSH;
    if (board.squares[one] == pawn) {
        const Move m = make_move_word(one, to);
        if ((attacked || (file_attacks_of(one) & heavy)) && see_ok<C>(m)) *list++ = m;
    }
    const Square two = to - 2 * PUSH;
    if (king_rank_five && !board.squares[one] && board.squares[two] == pawn) {
        const Move m = make_move_word(two, to);
        if ((attacked || (file_attacks_of(two) & heavy)) && see_ok<C>(m)) *list++ = m;
    }
    return list;
}

}  // namespace

template <Color C> Move* gen_checks(Move* list, Bitboard excluded) {
    constexpr Color T = Them<C>;
    constexpr int PUSH = pawn_push<C>();
    const Square k = king_square<T>();
    const Bitboard targets = ~men<C>() & ~excluded;

    list = discovered_checks<C>(list, k, targets);

    const Bitboard pawns = pieces<C>(PAWN) & ~relative_rank_bb<C>(6);
    const Bitboard pawn_checks = pawn_attacks<T>(k) & men<T>() & targets;
    for (Bitboard b = shift<CAPTURE_LEFT<C>>(pawns & ~FILE_A) & pawn_checks; b;) {
        const Square to = pop_lsb(b);
        *list++ = make_move_word(to - CAPTURE_LEFT<C>, to);
    }
    for (Bitboard b = shift<CAPTURE_RIGHT<C>>(pawns & ~FILE_H) & pawn_checks; b;) {
        const Square to = pop_lsb(b);
        *list++ = make_move_word(to - CAPTURE_RIGHT<C>, to);
    }

    // Men pinned to the enemy king cannot take the checking piece.
    const Bitboard pinned = blockers_of<T>(pos);
    const Bitboard enemy_pawns = pieces<T>(PAWN) & ~pinned;
    const Bitboard pawn_guard =
        shift<CAPTURE_LEFT<T>>(enemy_pawns & ~FILE_A) | shift<CAPTURE_RIGHT<T>>(enemy_pawns & ~FILE_H);
    Bitboard knight_guard = 0;
    for (Bitboard b = pieces<T>(KNIGHT) & ~pinned; b;) knight_guard |= knight_attacks[pop_lsb(b)];
    const Bitboard safe = targets & ~pawn_guard;
    const Bitboard rook_lines = rook_attacks(k), bishop_lines = bishop_attacks(k);

    // A slider none of whose lines crosses a checking square it may go to
    // is passed over without looking its attacks up.
    const Bitboard straight_checks = rook_lines & safe & ~knight_guard;
    const Bitboard diagonal_checks = bishop_lines & safe;
    const Bitboard queen_checks = (straight_checks | diagonal_checks) & ~knight_guard;
    for (Bitboard b = pieces<C>(QUEEN); b;) {
        const Square s = pop_lsb(b);
        if (queen_rays[s] & queen_checks) list = safe_checks<C>(list, s, queen_attacks(s) & queen_checks);
    }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        const Square s = pop_lsb(b);
        if (rook_rays[s] & straight_checks) list = safe_checks<C>(list, s, rook_attacks(s) & straight_checks);
    }
    for (Bitboard b = bishops<C>(); b;) {
        const Square s = pop_lsb(b);
        if (bishop_rays[s] & diagonal_checks) list = safe_checks<C>(list, s, bishop_attacks(s) & diagonal_checks);
    }
    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        const Square s = pop_lsb(b);
        list = safe_checks<C>(list, s, knight_attacks[s] & knight_attacks[k] & safe);
    }

    // Pawn steps onto the free squares from which a pawn checks, looked at
    // only when one of our pawns stands a step or two behind them.
    const Bitboard step_checks = pawn_attacks<T>(k) & ~board.occupied;
    const bool rank_five = relative_rank<C>(k) == 4;
    const Bitboard steppers = shift<-PUSH>(step_checks) | (rank_five ? shift<-2 * PUSH>(step_checks) : 0);
    if (relative_rank<C>(k) >= 3 && (pieces<C>(PAWN) & steppers)) {
        if (file_of(k) != 7 && !board.squares[k - PUSH + 1]) list = pawn_step_check<C>(list, k - PUSH + 1, rank_five);
        if (file_of(k) != 0 && !board.squares[k - PUSH - 1]) list = pawn_step_check<C>(list, k - PUSH - 1, rank_five);
    }
    *list = 0;
    return list;
}

template Move* gen_checks<White>(Move*, Bitboard);
template Move* gen_checks<Black>(Move*, Bitboard);
