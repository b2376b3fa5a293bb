// The two sums make-move keeps up for the evaluation: the material signature
// (phase weight in the low byte) and the packed piece-square score. The
// weights are constants; the piece-square values are filled in by the
// evaluation at start-up.
#pragma once

#include "board/types.h"

// Set in a signature whose piece counts the material table has no entry for.
constexpr MaterialIndex MATERIAL_OUTSIDE = 0x80000000u;

// The first two bits of a record's eval_flags, set by the material table:
// the colour still has a knight, bishop, rook or queen. The null move clears
// them, so that the search never passes twice in a row.
constexpr uint8_t MAT_BLACK_PIECES = 1;
constexpr uint8_t MAT_WHITE_PIECES = 2;

// Weight added to material_index per piece code (phase in the low byte).
extern const MaterialIndex MATERIAL_WEIGHT[16];

// Packed opening * 65536 + endgame, White's view, by piece code and square.
extern PackedScore psq_table[16][64];
