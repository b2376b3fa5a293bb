// Captures onto a target set, en passant, queen promotions and the knight
// promotions that give check.
#include "board/attacks.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"

namespace {

// Shifted up 16 bits, this leads with 0xd8: above the best plain capture, pawn takes queen at 0xa8
// + 8 * 5 = 0xd0, and below the cheapest capture that queens, pawn takes knight at 0xb8 + 0x28 =
// 0xe0.
constexpr uint32_t QUEEN_STEP_VALUE = 0xd800;
// Leads with 0xc2, between the top bishop capture (0xc0, by a pawn) and the lowest rook capture
// (0xc8 - 5 = 0xc3, by the king).
constexpr uint32_t KNIGHT_STEP_VALUE = 0xc200;
// Added to a pawn's capture value (upper half) when the capture promotes.
constexpr uint32_t QUEEN_CAPTURE_BONUS = 0x28000000;
constexpr uint32_t KNIGHT_CAPTURE_BONUS = 0x1a000000;

// The whole pawn set was shifted by delta, so subtracting it gives back each origin. One call
// serves one direction; a square two pawns attack gets a move from each call.
template <Color C> inline Move* pawn_captures(Move* list, Bitboard dests, int delta) {
    while (dests) {
        const Square to = pop_lsb(dests);
        *list++ = capture_order[piece_code<C>(PAWN)][board.squares[to]] | make_move_word(to - delta, to);
    }
    return list;
}

inline Move* piece_captures(Move* list, Square from, Bitboard dests) {
    const uint32_t* row = capture_order[board.squares[from]];
    while (dests) {
        const Square to = pop_lsb(dests);
        *list++ = row[board.squares[to]] | make_move_word(from, to);
    }
    return list;
}

// Square 0 stands for no en passant, as a1 can never be such a target. The target square is empty,
// so the pawn-takes-pawn value is named outright instead of read from the board.
template <Color C> inline Move* en_passant(Move* list) {
    const Square e = pos->ep_square;
    if (!e) return list;
    const int pawn = piece_code<C>(PAWN);
    const Move value = capture_order[pawn][piece_code<Them<C>>(PAWN)] | MOVE_EN_PASSANT;
    // A left capture starts one file to the right of the target, so a target on file 7 has no such
    // origin and the subtraction would wrap to another rank.
    if (file_of(e) != 7 && board.squares[e - CAPTURE_LEFT<C>] == pawn)
        *list++ = value | make_move_word(e - CAPTURE_LEFT<C>, e);
    if (file_of(e) != 0 && board.squares[e - CAPTURE_RIGHT<C>] == pawn)
        *list++ = value | make_move_word(e - CAPTURE_RIGHT<C>, e);
    return list;
}

// Queen promotion, plus the knight promotion when the knight would check.
inline Move* promotions(Move* list, Square from, Square to, uint32_t queen_value, uint32_t knight_value,
                        Bitboard enemy_king) {
    *list++ = queen_value | MOVE_PROMO_QUEEN | make_move_word(from, to);
    // Only a direct check by the new knight counts here.
    if (knight_attacks[to] & enemy_king) *list++ = knight_value | MOVE_PROMO_KNIGHT | make_move_word(from, to);
    return list;
}

}  // namespace

// The targets must be squares of enemy men, since pawns are moved diagonally onto them without an
// occupancy test. En passant and promotion pushes are added whatever the targets are. The returned
// pointer stands on the closing zero, so a caller can append from there.
template <Color C> Move* gen_captures(Move* list, Bitboard targets) {
    constexpr Color T = Them<C>;
    const Bitboard pawns = pieces<C>(PAWN);
    const Bitboard last_rank = relative_rank_bb<C>(7);
    list = en_passant<C>(list);

    // Only the targets we attack can be taken; a slider with none on its
    // lines is passed over without looking its attacks up.
    if (const Bitboard hit = targets & attacks_by<C>(pos)) {
        // Pawn captures on the last rank are left to the promotion loop; here they would come out
        // without a promotion piece.
        const Bitboard ordinary = hit & ~last_rank;
        list = pawn_captures<C>(list, shift<CAPTURE_LEFT<C>>(pawns & ~FILE_A) & ordinary, CAPTURE_LEFT<C>);
        list = pawn_captures<C>(list, shift<CAPTURE_RIGHT<C>>(pawns & ~FILE_H) & ordinary, CAPTURE_RIGHT<C>);
        for (Bitboard b = pieces<C>(KNIGHT); b;) {
            const Square s = pop_lsb(b);
            list = piece_captures(list, s, knight_attacks[s] & hit);
        }
        for (Bitboard b = bishops<C>(); b;) {
            const Square s = pop_lsb(b);
            if (bishop_rays[s] & hit) list = piece_captures(list, s, bishop_attacks(s) & hit);
        }
        for (Bitboard b = pieces<C>(ROOK); b;) {
            const Square s = pop_lsb(b);
            if (rook_rays[s] & hit) list = piece_captures(list, s, rook_attacks(s) & hit);
        }
        for (Bitboard b = pieces<C>(QUEEN); b;) {
            const Square s = pop_lsb(b);
            if (queen_rays[s] & hit) list = piece_captures(list, s, queen_attacks(s) & hit);
        }
        const Square k = king_square<C>();
        list = piece_captures(list, k, king_attacks[k] & hit);
    }

    const Bitboard enemy_king = bit(king_square<T>());
    const uint32_t* pawn_row = capture_order[piece_code<C>(PAWN)];
    for (Bitboard b = pawns & relative_rank_bb<C>(6); b;) {
        const Square p = pop_lsb(b);
        const Square ahead = p + pawn_push<C>();
        if (!board.squares[ahead])
            list = promotions(list, p, ahead, QUEEN_STEP_VALUE << 16, KNIGHT_STEP_VALUE << 16, enemy_king);
        const Square left = p + CAPTURE_LEFT<C>, right = p + CAPTURE_RIGHT<C>;
        if (file_of(p) != 0 && (targets & bit(left))) {
            // The bonus touches only the leading byte and keeps the class bits; the largest sum,
            // taking a queen, is 0xd0 + 0x28 = 0xf8 and does not overflow.
            const uint32_t v = pawn_row[board.squares[left]];
            list = promotions(list, p, left, v + QUEEN_CAPTURE_BONUS, v + KNIGHT_CAPTURE_BONUS, enemy_king);
        }
        if (file_of(p) != 7 && (targets & bit(right))) {
            const uint32_t v = pawn_row[board.squares[right]];
            list = promotions(list, p, right, v + QUEEN_CAPTURE_BONUS, v + KNIGHT_CAPTURE_BONUS, enemy_king);
        }
    }
    *list = 0;
    return list;
}

// The template body is visible only in this source, so both colours are instantiated here for
// callers elsewhere to link to.
template Move* gen_captures<White>(Move*, Bitboard);
template Move* gen_captures<Black>(Move*, Bitboard);
