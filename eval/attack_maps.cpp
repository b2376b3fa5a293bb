#include "eval/attack_maps.h"

#include "board/attacks.h"

uint8_t white_pinner[64];
uint8_t black_pinner[64];

namespace {

// Views of the record fields by the colour C of the attacking side.
template <Color C> Bitboard& attacks_of_side() { return C == White ? pos->white_attacks : pos->black_attacks; }
// Men of C giving check to the enemy king.
template <Color C> Bitboard& checks_by() { return C == White ? pos->black_king_checkers : pos->white_king_checkers; }
// Men alone between a slider of C and the enemy king.
template <Color C> Bitboard& pins_by() { return C == White ? pos->black_king_blockers : pos->white_king_blockers; }
template <Color C> uint8_t* pinner_of() { return C == White ? white_pinner : black_pinner; }

template <Color C> Bitboard pawn_attack_set(Bitboard pawns) {
    if constexpr (C == White) return (pawns & ~FILE_A) << 7 | (pawns & ~FILE_H) << 9;
    else return (pawns & ~FILE_A) >> 9 | (pawns & ~FILE_H) >> 7;
}

// One slider of C on s with attack set a: checker, or the single man between
// it and the enemy king on a common line of the empty board.
template <Color C> void slider_on_king(Square s, Bitboard a, bool diagonal, bool straight) {
    Square k = king_square<Them<C>>();
    if (a & bit(k)) {
        checks_by<C>() |= bit(s);
        return;
    }
    Bitboard between = 0;
    if (diagonal && (bishop_rays[s] & bit(k)))
        between = bishop_attacks(s) & bishop_attacks(k);
    else if (straight && (rook_rays[s] & bit(k)))
        between = rook_attacks(s) & rook_attacks(k);
    if (between) {
        pins_by<C>() |= between;
        pinner_of<C>()[lsb(between)] = uint8_t(s);
    }
}

// Knights, bishops, rooks and queens of C.
template <Color C> void piece_attacks() {
    Bitboard& attacks = attacks_of_side<C>();
    Square k = king_square<Them<C>>();
    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        Square s = pop_lsb(b);
        attacks |= knight_attacks[s];
        if (knight_attacks[s] & bit(k)) checks_by<C>() |= bit(s);
    }
    for (Bitboard b = bishops<C>(); b;) {
        Square s = pop_lsb(b);
        Bitboard a = bishop_attacks(s);
        attacks |= a;
        slider_on_king<C>(s, a, true, false);
    }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        Square s = pop_lsb(b);
        Bitboard a = rook_attacks(s);
        attacks |= a;
        slider_on_king<C>(s, a, false, true);
    }
    for (Bitboard b = pieces<C>(QUEEN); b;) {
        Square s = pop_lsb(b);
        Bitboard a = queen_attacks(s);
        attacks |= a;
        slider_on_king<C>(s, a, true, true);
    }
}

template <Color C> void pawn_attacks_and_checks() {
    Bitboard pawns = pieces<C>(PAWN);
    attacks_of_side<C>() |= pawn_attack_set<C>(pawns);
    // The enemy pawn attack pattern from the king square finds C's checking pawns.
    checks_by<C>() |= pawns & pawn_attacks<Them<C>>(king_square<Them<C>>());
}

template <Color C> void start_with_king() {
    Square own_king = king_square<C>();
    attacks_of_side<C>() = king_attacks[own_king];
    checks_by<C>() = king_attacks[own_king] & bit(king_square<Them<C>>()) ? bit(own_king) : 0;
}

}  // namespace

void compute_attack_maps() {
    pos->black_king_blockers = 0;
    pos->white_king_blockers = 0;
    start_with_king<White>();
    start_with_king<Black>();
    piece_attacks<White>();
    piece_attacks<Black>();
    pawn_attacks_and_checks<White>();
    pawn_attacks_and_checks<Black>();
}
