// Evaluation of positions with kings and pawns only.
#pragma once

#include "eval/pawns.h"

// Colour C is to move. Makes the entry current, fills the attack and checker
// sets from pawns and kings (blocker sets empty) and writes eval_score from
// C's view, with the positional score and lazy margin of a full evaluation.
// material_value is White's view, scale in 1/128.
template <Color C> void evaluate_pawn_ending(int material_value, int scale, PawnEntry* entry);
