// Pawn structure evaluation and the pawn cache.
#pragma once

#include "board/types.h"

// Allocates and zeroes the 2 MB pawn cache (once, at start-up).
void init_pawn_hash();
// Evaluation masks and the king-shelter tables.
void init_pawn_tables();
