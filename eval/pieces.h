// Piece terms and king safety of the full evaluation.
#pragma once

#include "eval/pawns.h"

// The piece, threat and king-danger terms (packed, White's view) for the
// current board with the current pawn entry. Fills the attack, checker and
// king-blocker sets of the current record and the pinner tables, as
// compute_attack_maps does.
PackedScore evaluate_pieces(const PawnEntry* entry);
