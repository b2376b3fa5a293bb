// Zobrist keys of positions and pawn structures.
#pragma once

#include "board/types.h"

extern uint64_t side_key;
extern uint64_t castle_keys[16];
extern uint64_t piece_keys[16][64];
extern uint64_t ep_keys[8];
constexpr uint64_t PAWN_KEY_BASE = 0x74d3c012a8bf965eULL;

// Draws every key table from the seeded generator, in the fixed order.
void init_keys();
