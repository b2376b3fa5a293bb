// Could the side to move make this stored move (hash move, killer, PV move)?
#pragma once

#include "board/position.h"

template <Color C> bool move_possible(Move m);
