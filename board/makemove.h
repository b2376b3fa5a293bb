// Making and unmaking moves on the global position.
#pragma once

#include "board/position.h"

template <Color C> void make_move(Move m);  // counts the move; White polls (board/interrupt.h)
template <Color C> void unmake_move(Move m);  // takes back the last move of colour C
void make_null_move();
void unmake_null_move();

// Makes m for the side to move without counting a node or polling input.
void play_move_uncounted(Move m);
// Takes back the last move on the board with the routine of the colour that made it.
void undo_last_move(Move m);

constexpr int NULL_MOVE_TEMPO = 5;
