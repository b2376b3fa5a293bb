// Attack, checker and king-blocker sets of the current record.
#pragma once

#include "board/attacks.h"
#include "board/position.h"

// For each square in black_king_blockers: the White slider behind it.
extern constinit PER_THREAD uint8_t white_pinner[64];
// For each square in white_king_blockers: the Black slider behind it.
extern constinit PER_THREAD uint8_t black_pinner[64];

void compute_attack_maps();

template <Color C> inline uint8_t* pinner_of() { return C == White ? white_pinner : black_pinner; }

// Colour C's sliders on a line of the enemy king k, on the empty board: one
// with nothing between it and k is a checker; a man alone between is a
// blocker, with the slider noted as its pinner and on_blocker(slider, man,
// diagonal) told of it. The other sliders can neither check nor pin.
template <Color C, class OnBlocker>
inline void sliders_on_king(Square k, Bitboard& checkers, Bitboard& blockers, OnBlocker on_blocker) {
    const Bitboard queens = pieces<C>(QUEEN);
    const Bitboard diagonal = (bishops<C>() | queens) & bishop_rays[k];
    for (Bitboard b = diagonal | ((pieces<C>(ROOK) | queens) & rook_rays[k]); b;) {
        const Square s = pop_lsb(b);
        // check_block[k][s] is s and the squares between; s holds the slider.
        const Bitboard between = (check_block[k][s] & board.occupied) ^ bit(s);
        if (!between) {
            checkers |= bit(s);
        } else if (!(between & (between - 1))) {
            const Square m = lsb(between);
            blockers |= between;
            pinner_of<C>()[m] = uint8_t(s);
            on_blocker(s, m, (diagonal & bit(s)) != 0);
        }
    }
}
