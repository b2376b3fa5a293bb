// Piece-square tables, packed opening * 65536 + endgame, White's view; the
// table itself is kept with the board, which make-move updates it from.
#pragma once

#include "board/score_tables.h"

void init_psq_tables();

// Built in unsigned arithmetic, which wraps where a signed product of a large
// half could overflow; the word is the same.
constexpr PackedScore pack_score(int opening, int endgame) {
    return PackedScore(uint32_t(opening) * 65536u + uint32_t(endgame));
}
// A score of White's view from colour C's, and back.
template <Color C> constexpr int from_white(int score) { return C == White ? score : -score; }

constexpr int endgame_of(PackedScore p) { return int16_t(uint16_t(uint32_t(p) & 0xffff)); }
// The word less its endgame half is a multiple of 65536: the shift divides exactly.
constexpr int opening_of(PackedScore p) { return (p - endgame_of(p)) >> 16; }
