// How a root move looks to a weak player: how hard it is to overlook, and
// how natural it looks. The weakest levels choose among the moves they
// notice, and lean towards the natural ones.
#pragma once

#include "board/types.h"

struct MoveAppeal {
    int salience;  // percent of the chance to overlook it that is taken away
    int natural;  // centipawns added to its score when choosing
};

// The move of the side to move at the root, with its searched score.
MoveAppeal move_appeal(Move m, int score);
