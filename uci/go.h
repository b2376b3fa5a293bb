// "go": reading its words into the engine's parameters, and the command.
#pragma once

#include "engine/engine.h"

GoParams read_go_params(const char* line);

// Sets the engine's search limits from one go line.
void parse_go(const char* line);

// The "go" command: a perft count, or a search with the limits of the line.
void go_command(const char* line);
