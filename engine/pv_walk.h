// The principal variation read back out of the PV table, and how deep the
// search reached: what the reports show of a line.
#pragma once

#include "board/types.h"

// A walk ends after this many positions, within the ply stack.
constexpr int MAX_PV_MOVES = 250;

struct PrincipalVariation {
    Move moves[MAX_PV_MOVES];
    int length;
};

// The most moves a line of this score may show: a mate score claims the
// plies to the mate, and the line ends there at the latest.
int line_length_limit(int score);

// Plays the line from its first move on out of the PV table and takes it
// back. The line ends with the move that reaches a draw by repetition or by
// the fifty-move rule, as the search scores them, at a missing or
// impossible entry, or after line_length_limit(score) moves. No first move
// gives an empty line.
void walk_principal_variation(Move first, int score, PrincipalVariation& line);

// One more than the deepest ply written since the search cleared the
// records above the root.
int selective_depth();
