// Corrections of the final score (White's view) for special endings.
#pragma once

#include "board/types.h"

// King, bishop and knight against king: drives the lone king towards a
// corner of the bishop's colour. Called when MAT_KBNK is set.
int kbnk_corner(int score);
// Fortress draws of a side whose only piece is one knight or bishop.
// Reads the lone-minor bits of eval_flags.
int lone_minor_draws(int score);
