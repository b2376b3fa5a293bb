// Commands that look at the current position without searching it: "d"
// (the board, its FEN and hash key) and "eval" (the evaluation's terms).
#pragma once

void print_board();
void print_evaluation_command();

// The answer of these commands and of "go perft" in a position that cannot
// be used.
void warn_unusable_position();
