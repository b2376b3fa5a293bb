// Making and unmaking moves on the global position.
#pragma once

#include "board/position.h"

template <Color C> void make_move(Move m);    // counts the move; White polls (uci/control.h)
template <Color C> void unmake_move(Move m);  // takes back the last move of colour C
void make_null_move();
void unmake_null_move();

constexpr int NULL_MOVE_TEMPO = 5;
