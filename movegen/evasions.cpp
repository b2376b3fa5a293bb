// Check evasions in one pass: king moves, captures of the checker and
// interpositions, each valued from the capture-ordering table.
#include "board/attacks.h"
#include "movegen/move_bits.h"
#include "movegen/movegen.h"

namespace {

inline Move* valued_moves(Move* list, Square from, Bitboard dests) {
    // The row is fixed by the moving man's code. An empty destination reads the EMPTY column, so
    // captures and interpositions are valued by the same lookup.
    const uint32_t* row = capture_order[board.squares[from]];
    while (dests) {
        const Square to = pop_lsb(dests);
        *list++ = row[board.squares[to]] | make_move_word(from, to);
    }
    return list;
}

// The queen promotion carries the value; the side promotions come last.
inline Move* evasion_promotions(Move* list, Square from, Square to, uint32_t queen_value) {
    *list++ = queen_value | MOVE_PROMO_QUEEN | make_move_word(from, to);
    *list++ = MOVE_PROMO_KNIGHT | make_move_word(from, to);
    *list++ = MOVE_PROMO_ROOK | make_move_word(from, to);
    *list++ = MOVE_PROMO_BISHOP | make_move_word(from, to);
    return list;
}

// Added to the table value of a capture that promotes, and passed on only to the queen promotion;
// the other three words carry no value.
constexpr uint32_t PROMO_CAPTURE_BONUS = 0x20000000;

}  // namespace

// Requires at least one checker, since q is taken from the checkers' lowest bit. King moves are
// tested against enemy attacks here, but other men are not tested for pins, so the caller must
// still check the king after making the move.
template <Color C> Move* gen_evasions(Move* list, Bitboard allowed) {
    constexpr Color T = Them<C>;
    constexpr int PUSH = pawn_push<C>();
    const Square k = king_square<C>();
    const Bitboard checkers = checkers_of<C>(pos);
    const Square q = lsb(checkers);
    const int enemy_pawn = piece_code<T>(PAWN);

    // A pawn checks along no line, so every neighbour of the king may be tried.
    Bitboard escapes = king_escape[k][q];
    if (board.squares[q] == enemy_pawn) escapes |= king_attacks[k];
    escapes &= ~men<C>() & ~attacks_by<T>(pos) & allowed;
    // Clearing the lowest bit leaves a second checker, if there is one. No single capture or
    // interposition answers both, so only king moves are generated, and they must satisfy the
    // escape sets of both checkers.
    if (const Bitboard second = checkers & (checkers - 1)) {
        const Square q2 = lsb(second);
        if (board.squares[q2] != enemy_pawn) escapes &= king_escape[k][q2];
        list = valued_moves(list, k, escapes);
        *list = 0;
        return list;
    }
    list = valued_moves(list, k, escapes);

    // The squares where a man other than the king can answer the check, the checker's own
    // included. If allowed removes them all, the king moves already written are the whole list.
    const Bitboard block = check_block[k][q] & allowed;
    if (!block) {
        *list = 0;
        return list;
    }
    const Bitboard pawns = pieces<C>(PAWN);
    const uint32_t* pawn_row = capture_order[piece_code<C>(PAWN)];
    const Bitboard last_rank = relative_rank_bb<C>(7);

    if (block & bit(q)) {
        const uint32_t value = pawn_row[board.squares[q]];
        // Looks backwards from q: the squares an enemy pawn on q would attack are those from which
        // our pawns capture on it.
        for (Bitboard b = pawn_attacks<T>(q) & pawns; b;) {
            const Square from = pop_lsb(b);
            if (last_rank & bit(q))
                list = evasion_promotions(list, from, q, value + PROMO_CAPTURE_BONUS);
            else
                *list++ = value | make_move_word(from, q);
        }
    }
    // The test is on the captured pawn's square, not on e. For White with e = 44 (e6), that pawn
    // stands on 36 (e5).
    if (const Square e = pos->ep_square; e && (block & bit(e - PUSH))) {
        const Move value = pawn_row[enemy_pawn] | MOVE_EN_PASSANT;
        for (Bitboard b = pawn_attacks<T>(e) & pawns; b;) *list++ = value | make_move_word(pop_lsb(b), e);
    }

    const Bitboard empty = ~board.occupied;
    const uint32_t step_value = pawn_row[EMPTY];
    for (Bitboard b = shift<PUSH>(pawns) & empty & block; b;) {
        const Square to = pop_lsb(b);
        if (last_rank & bit(to))
            list = evasion_promotions(list, to - PUSH, to, step_value);
        else
            *list++ = step_value | make_move_word(to - PUSH, to);
    }
    // The square passed over must be empty but need not lie in block; only the landing square has
    // to answer the check.
    const Bitboard passed = shift<PUSH>(pawns & relative_rank_bb<C>(1)) & empty;
    // Since block can hold the checker's square, enemy men are masked out: a double step cannot
    // capture.
    for (Bitboard b = shift<PUSH>(passed) & block & ~men<T>(); b;) {
        const Square to = pop_lsb(b);
        *list++ = step_value | make_move_word(to - 2 * PUSH, to);
    }

    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        const Square s = pop_lsb(b);
        list = valued_moves(list, s, knight_attacks[s] & block);
    }
    // A slider with no answering square on its lines skips its attack look-ups.
    for (Bitboard b = bishops<C>(); b;) {
        const Square s = pop_lsb(b);
        if (bishop_rays[s] & block) list = valued_moves(list, s, bishop_attacks(s) & block);
    }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        const Square s = pop_lsb(b);
        if (rook_rays[s] & block) list = valued_moves(list, s, rook_attacks(s) & block);
    }
    for (Bitboard b = pieces<C>(QUEEN); b;) {
        const Square s = pop_lsb(b);
        if (queen_rays[s] & block) list = valued_moves(list, s, queen_attacks(s) & block);
    }
    *list = 0;
    return list;
}

template Move* gen_evasions<White>(Move*, Bitboard);
template Move* gen_evasions<Black>(Move*, Bitboard);
