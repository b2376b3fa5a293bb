// "position": setting up the board and playing the moves of the game.
#pragma once

#include <string>

#include "board/types.h"

// text: the line after "position ".
void parse_position(const char* text);
// The arguments of the last "position" while the board still holds the
// position they gave; empty once a new game came since.
std::string current_position_args();
// Plays the moves in turn; at the first that is malformed or illegal in the
// position reached it says so in an "info string" and plays no further.
void parse_move_list(const char* text);
