// Attack, checker and king-blocker sets of the current record.
#pragma once

#include "board/position.h"

// For each square in black_king_blockers: the White slider behind it.
extern constinit PER_THREAD uint8_t white_pinner[64];
// For each square in white_king_blockers: the Black slider behind it.
extern constinit PER_THREAD uint8_t black_pinner[64];

void compute_attack_maps();
