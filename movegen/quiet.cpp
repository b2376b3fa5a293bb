// Non-captures when not in check: castling, pawn steps, piece moves and the
// under-promotions. Each carries its history value and a marker for a direct
// check.
#include "board/attacks.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"

namespace {

// Piece moves to empty squares; checks are the destinations in check_squares.
inline Move* piece_quiets(Move* list, Square from, Bitboard dests, Bitboard check_squares) {
    // The row is chosen by the piece still standing on from, so the board must not have the move
    // made yet.
    const uint16_t* row = history[board.squares[from]];
    while (dests) {
        const Square to = pop_lsb(dests);
        *list++ = scored_move(from, to, 0, row[to], check_squares & bit(to));
    }
    return list;
}

template <Color C> inline Move* castling(Move* list, Bitboard enemy_attacks) {
    const uint16_t* king_row = history[piece_code<C>(KING)];
    for (int i = right_index(C, false); i <= right_index(C, true); ++i) {
        const CastlingRight& r = castling_rights[i];
        // The shift binds tighter than the mask, so this tests bit i of the castling rights before
        // castling_free looks at the squares.
        if ((pos->castling & 1 << i) && castling_free<C>(r, enemy_attacks))
            *list++ = scored_move(r.king_from, r.king_to, MOVE_CASTLE, king_row[r.king_to]);
    }
    return list;
}

// Rook, bishop and (when it does not check) knight promotion to one square.
inline Move* under_promotions(Move* list, Square from, Square to, uint16_t value, bool knight_checks) {
    // A knight promotion that checks is left out here, so this list does not hold every
    // under-promotion.
    if (!knight_checks) *list++ = scored_move(from, to, MOVE_PROMO_KNIGHT, value);
    *list++ = scored_move(from, to, MOVE_PROMO_ROOK, value);
    *list++ = scored_move(from, to, MOVE_PROMO_BISHOP, value);
    return list;
}

}  // namespace

// Appends the moves in a fixed order, unsorted, each with its history value in the word. Apart
// from king steps and castling, nothing here tests whether a move exposes the own king.
template <Color C> Move* gen_quiet(Move* list) {
    constexpr Color T = Them<C>;
    constexpr int PUSH = pawn_push<C>();
    const Square k = king_square<T>();
    const Bitboard queens = pieces<C>(QUEEN);
    // Lines are seen from the enemy king on the present occupancy: an empty square on them is one
    // where a rook or queen would check at once. Checks discovered by the moving piece are not
    // marked. Without such a slider the look-up is skipped.
    const Bitboard rook_lines = (pieces<C>(ROOK) | queens) ? rook_attacks(k) : 0;
    const Bitboard bishop_lines = (bishops<C>() | queens) ? bishop_attacks(k) : 0;
    const Bitboard knight_checks = knight_attacks[k];
    const Bitboard empty = ~board.occupied;
    const Bitboard enemy_attacks = attacks_by<T>(pos);

    list = castling<C>(list, enemy_attacks);

    const Bitboard pawn_checks = pawn_attacks<T>(k);  // squares from which our pawn attacks k
    const uint16_t* pawn_row = history[piece_code<C>(PAWN)];
    const Bitboard third_rank = relative_rank_bb<C>(2);
    // Pawns are shifted as a set, so each bit is a destination and the origin is t - PUSH. Steps
    // to the last rank are masked out because promotions are handled apart, which also keeps far
    // on the board.
    for (Bitboard steps = shift<PUSH>(pieces<C>(PAWN)) & empty & ~relative_rank_bb<C>(7); steps;) {
        const Square t = pop_lsb(steps);
        const Square far = t + PUSH;
        // A double step needs both squares empty: a white pawn on e2 gives t = e3, which passed
        // the mask above, and then e4 is tested as far.
        if ((third_rank & bit(t)) && (empty & bit(far)))
            *list++ = scored_move(t - PUSH, far, 0, pawn_row[far], pawn_checks & bit(far));
        *list++ = scored_move(t - PUSH, t, 0, pawn_row[t], pawn_checks & bit(t));
    }

    for (Bitboard b = queens; b;) {
        const Square s = pop_lsb(b);
        list = piece_quiets(list, s, queen_attacks(s) & empty, rook_lines | bishop_lines);
    }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        const Square s = pop_lsb(b);
        list = piece_quiets(list, s, rook_attacks(s) & empty, rook_lines);
    }
    for (Bitboard b = bishops<C>(); b;) {
        const Square s = pop_lsb(b);
        list = piece_quiets(list, s, bishop_attacks(s) & empty, bishop_lines);
    }
    const Square own_king = king_square<C>();
    // With the king not in check, no enemy slider's line reaches it, so the attack map made with
    // the king in place also holds for the squares it steps to. A king gives no direct check,
    // hence the 0.
    list = piece_quiets(list, own_king, king_attacks[own_king] & empty & ~enemy_attacks, 0);
    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        const Square s = pop_lsb(b);
        list = piece_quiets(list, s, knight_attacks[s] & empty, knight_checks);
    }

    const Bitboard enemies = men<T>();
    // Pawns one step from promotion, captures included; queen promotions are not added here.
    for (Bitboard b = pieces<C>(PAWN) & relative_rank_bb<C>(6); b;) {
        const Square p = pop_lsb(b);
        const Square ahead = p + PUSH, left = p + CAPTURE_LEFT<C>, right = p + CAPTURE_RIGHT<C>;
        if (empty & bit(ahead)) list = under_promotions(list, p, ahead, pawn_row[ahead], knight_checks & bit(ahead));
        // The file test keeps an edge pawn's capture from wrapping round to the opposite side of
        // the board.
        if (file_of(p) != 0 && (enemies & bit(left)))
            list = under_promotions(list, p, left, pawn_row[left], knight_checks & bit(left));
        if (file_of(p) != 7 && (enemies & bit(right)))
            list = under_promotions(list, p, right, pawn_row[right], knight_checks & bit(right));
    }
    *list = 0;
    // The result points at the closing 0, not past it, so the buffer needs one slot more than the
    // moves.
    return list;
}

template Move* gen_quiet<White>(Move*);
template Move* gen_quiet<Black>(Move*);
