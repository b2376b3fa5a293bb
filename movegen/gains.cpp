// Ordinary non-captures whose learned positional gain reaches a threshold,
// best gain first: the last stage of the captures-checks-gains picker.
#include "board/attacks.h"
#include "eval/evaluate.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"

namespace {

// A gain equal to the threshold is kept. A gain of -3 becomes 0xfffd in the upper half; the cast
// to 16 bits keeps the sign bits from spreading further.
inline Move* gain_moves(Move* list, int code, Square from, Bitboard dests, int threshold) {
    while (dests) {
        const Move m = make_move_word(from, pop_lsb(dests));
        const int gain = gain_of(code, m);
        // The gain goes into the upper half in two's complement.
        if (gain >= threshold) *list++ = Move(uint16_t(gain)) << 16 | m;
    }
    return list;
}

}  // namespace

// Leaves out captures, promotions and castling. The list ends with a zero, and the returned
// pointer addresses it.
template <Color C> Move* gen_gain_moves(int threshold, Move* list) {
    constexpr int PUSH = pawn_push<C>();
    Move* const start = list;
    const Bitboard empty = ~board.occupied;
    const int pawn = piece_code<C>(PAWN);
    const Bitboard third_rank = relative_rank_bb<C>(2);
    // Steps to the last rank are masked out, as they would need promotion codes.
    for (Bitboard steps = shift<PUSH>(pieces<C>(PAWN)) & empty & ~relative_rank_bb<C>(7); steps;) {
        const Square t = pop_lsb(steps);
        // A single step that lands on the third rank began on the pawn's starting rank, so a
        // double step is possible if the next square is empty too. With t as the middle square,
        // the origin is t - PUSH and the destination t + PUSH.
        if ((third_rank & bit(t)) && (empty & bit(t + PUSH)))
            list = gain_moves(list, pawn, t - PUSH, bit(t + PUSH), threshold);
        list = gain_moves(list, pawn, t - PUSH, bit(t), threshold);
    }
    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        const Square s = pop_lsb(b);
        list = gain_moves(list, piece_code<C>(KNIGHT), s, knight_attacks[s] & empty, threshold);
    }
    // The two bishop kinds are walked separately because gain_of is asked by piece code, and each
    // kind has its own.
    for (const int kind : {BISHOP_LIGHT, BISHOP_DARK})
        for (Bitboard b = pieces<C>(kind); b;) {
            const Square s = pop_lsb(b);
            list = gain_moves(list, piece_code<C>(kind), s, bishop_attacks(s) & empty, threshold);
        }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        const Square s = pop_lsb(b);
        list = gain_moves(list, piece_code<C>(ROOK), s, rook_attacks(s) & empty, threshold);
    }
    for (Bitboard b = pieces<C>(QUEEN); b;) {
        const Square s = pop_lsb(b);
        list = gain_moves(list, piece_code<C>(QUEEN), s, queen_attacks(s) & empty, threshold);
    }
    const Square k = king_square<C>();
    // King steps onto attacked squares are dropped here, which needs the enemy attack map of the
    // current record.
    list = gain_moves(list, piece_code<C>(KING), k, king_attacks[k] & empty & ~attacks_by<Them<C>>(pos), threshold);
    *list = 0;
    // Moves were added piece by piece, so best-first order across the kinds comes only from this
    // sort; start was saved because list has moved on.
    sort_descending(start, list);
    return list;
}

template Move* gen_gain_moves<White>(int, Move*);
template Move* gen_gain_moves<Black>(int, Move*);
