// Static exchange test: does the move lose more than 60 on its destination?
#pragma once

#include "board/position.h"

constexpr int SEE_MARGIN = -60;

template <Color C> bool see_ok(Move m);
