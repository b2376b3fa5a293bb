// The material table: value, scale and flags of every reachable set of piece counts.
#pragma once

#include "board/types.h"

constexpr MaterialIndex MATERIAL_OUTSIDE = 0x80000000u;

// Weight added to material_index per piece code (phase in the low byte).
extern const MaterialIndex MATERIAL_WEIGHT[16];

// eval_flags bits (the search reads the first two).
constexpr uint8_t MAT_BLACK_PIECES = 1;
constexpr uint8_t MAT_WHITE_PIECES = 2;

// Own permission bit of colour C (it still has a knight, bishop, rook or queen).
template <Color C> constexpr uint8_t mat_pieces_bit() { return C == White ? MAT_WHITE_PIECES : MAT_BLACK_PIECES; }

inline int phase_of(MaterialIndex m) { return int(m & 0xff); }

void init_material_table();
