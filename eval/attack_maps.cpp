#include "eval/attack_maps.h"

#include "board/attacks.h"

constinit PER_THREAD uint8_t white_pinner[64]{};
constinit PER_THREAD uint8_t black_pinner[64]{};

namespace {

// What the men of one side do: the squares they attack, the checkers of the
// enemy king and the men alone between one of their sliders and that king.
// Gathered in registers and stored once: the pinner stores are bytes, which
// the compiler must assume may overwrite anything kept in memory.
struct SideAttacks {
    Bitboard attacks, checkers, blockers;
};

template <Color C> uint8_t* pinner_of() { return C == White ? white_pinner : black_pinner; }

template <Color C> Bitboard pawn_attack_set(Bitboard pawns) {
    if constexpr (C == White)
        return (pawns & ~FILE_A) << 7 | (pawns & ~FILE_H) << 9;
    else
        return (pawns & ~FILE_A) >> 9 | (pawns & ~FILE_H) >> 7;
}

// One slider of C on s with attack set a: checker, or the single man between
// it and the enemy king k on a common line of the empty board.
template <Color C>
inline void slider_on_king(SideAttacks& side, Square s, Bitboard a, Square k, bool diagonal, bool straight) {
    if (a & bit(k)) {
        side.checkers |= bit(s);
        return;
    }
    Bitboard between = 0;
    if (diagonal && (bishop_rays[s] & bit(k)))
        between = bishop_attacks(s) & bishop_attacks(k);
    else if (straight && (rook_rays[s] & bit(k)))
        between = rook_attacks(s) & rook_attacks(k);
    if (between) {
        side.blockers |= between;
        pinner_of<C>()[lsb(between)] = uint8_t(s);
    }
}

template <Color C> SideAttacks side_attacks() {
    const Square own_king = king_square<C>(), k = king_square<Them<C>>();
    SideAttacks side;
    side.attacks = king_attacks[own_king];
    side.checkers = king_attacks[own_king] & bit(k) ? bit(own_king) : 0;
    side.blockers = 0;
    for (Bitboard b = pieces<C>(KNIGHT); b;) {
        const Square s = pop_lsb(b);
        side.attacks |= knight_attacks[s];
        if (knight_attacks[s] & bit(k)) side.checkers |= bit(s);
    }
    for (Bitboard b = bishops<C>(); b;) {
        const Square s = pop_lsb(b);
        const Bitboard a = bishop_attacks(s);
        side.attacks |= a;
        slider_on_king<C>(side, s, a, k, true, false);
    }
    for (Bitboard b = pieces<C>(ROOK); b;) {
        const Square s = pop_lsb(b);
        const Bitboard a = rook_attacks(s);
        side.attacks |= a;
        slider_on_king<C>(side, s, a, k, false, true);
    }
    for (Bitboard b = pieces<C>(QUEEN); b;) {
        const Square s = pop_lsb(b);
        const Bitboard a = queen_attacks(s);
        side.attacks |= a;
        slider_on_king<C>(side, s, a, k, true, true);
    }
    const Bitboard pawns = pieces<C>(PAWN);
    side.attacks |= pawn_attack_set<C>(pawns);
    // The enemy pawn attack pattern from the king square finds C's checking pawns.
    side.checkers |= pawns & pawn_attacks<Them<C>>(k);
    return side;
}

}  // namespace

void compute_attack_maps() {
    const SideAttacks white = side_attacks<White>();
    const SideAttacks black = side_attacks<Black>();
    PositionInfo* const p = pos;
    p->white_attacks = white.attacks;
    p->black_king_checkers = white.checkers;
    p->black_king_blockers = white.blockers;
    p->black_attacks = black.attacks;
    p->white_king_checkers = black.checkers;
    p->white_king_blockers = black.blockers;
}
