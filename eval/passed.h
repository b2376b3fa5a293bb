// Passed-pawn terms that depend on the pieces.
#pragma once

#include "eval/pawns.h"

// Packed, White's view. Reads eval_flags and the attack sets finished by
// evaluate_pieces.
PackedScore evaluate_passed_pawns(const PawnEntry* entry);
