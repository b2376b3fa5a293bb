// Making and unmaking moves on the global position.
#pragma once

#include "board/position.h"

template <Color C> void make_move(Move m);    // counts the move; White polls (uci/control.h)
template <Color C> void unmake_move(Move m);  // takes back the last move of colour C
void make_null_move();
void unmake_null_move();

// The rook half of a castling move, given the king's destination (any other
// square: nothing). The make side also updates the occupancies, the key and
// the score; the unmake side only puts the rook back, since taking the move
// back restores the occupancies and colour sets saved in its record.
template <Color C> void castle_rook(Square king_to);
template <Color C> void uncastle_rook(Square king_to);

constexpr int NULL_MOVE_TEMPO = 5;
