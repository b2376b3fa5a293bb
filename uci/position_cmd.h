// "position": setting up the board and playing the moves of the game.
#pragma once

#include "board/types.h"

// text: the line after "position ".
void parse_position(const char* text);
// Plays each move text that names a move of the position reached; others
// are skipped.
void parse_move_list(const char* text);
// Makes m for the side to move without counting a node or polling input.
void play_move_uncounted(Move m);
