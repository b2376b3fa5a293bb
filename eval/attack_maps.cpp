#include "eval/attack_maps.h"

#include "board/attacks.h"
#include "eval/masks.h"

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

template <Color C> SideAttacks side_attacks() {
    const Square own_king = king_square<C>(), k = king_square<Them<C>>();
    SideAttacks side;
    side.attacks = king_attacks[own_king];
    side.blockers = 0;
    for (Bitboard b = pieces<C>(KNIGHT); b;) side.attacks |= knight_attacks[pop_lsb(b)];
    const Bitboard queens = pieces<C>(QUEEN);
    for (Bitboard b = bishops<C>() | queens; b;) side.attacks |= bishop_attacks(pop_lsb(b));
    for (Bitboard b = pieces<C>(ROOK) | queens; b;) side.attacks |= rook_attacks(pop_lsb(b));
    const Bitboard pawns = pieces<C>(PAWN);
    side.attacks |= pawn_attack_set<C>(pawns);
    // The patterns from the enemy king's square find C's checking men: the
    // enemy pawn pattern its pawns, the knight pattern its knights, the king
    // pattern its king (never there in a legal position).
    side.checkers = (pawns & pawn_attacks<Them<C>>(k)) | (pieces<C>(KNIGHT) & knight_attacks[k]) |
        (pieces<C>(KING) & king_attacks[k]);
    sliders_on_king<C>(k, side.checkers, side.blockers, [](Square, Square, bool) {});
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
