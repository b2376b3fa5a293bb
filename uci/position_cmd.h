// "position": setting up the board and playing the moves of the game.
#pragma once

#include "board/types.h"

// text: the line after "position ".
void parse_position(const char* text);
// Plays the moves in turn; at the first that is malformed or illegal in the
// position reached it says so in an "info string" and plays no further.
void parse_move_list(const char* text);
