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

// Plays the line from its first move on out of the PV table and takes it
// back. The walk ends at a repetition, a missing or impossible entry, or
// after MAX_PV_MOVES moves. No first move gives an empty line.
void walk_principal_variation(Move first, PrincipalVariation& line);

// One more than the deepest ply written since the search cleared the
// records above the root.
int selective_depth();
