// Zobrist keys of positions and pawn structures.
#pragma once

#include "board/types.h"

extern uint64_t side_key;
// By the rights value; the key of a right includes the file of its rook
// (nothing extra for the corner rooks of standard chess), so it is set up
// with the rights from each FEN.
extern uint64_t castle_keys[16];
extern uint64_t piece_keys[16][64];
extern uint64_t ep_keys[8];
constexpr uint64_t PAWN_KEY_BASE = 0x74d3c012a8bf965eULL;

// Draws every key table from the seeded generator, in the fixed order.
void init_keys();
// The castling keys for rights whose rooks stand on these files (right i:
// White short, White long, Black short, Black long).
void set_castle_keys(const int rook_files[4]);
