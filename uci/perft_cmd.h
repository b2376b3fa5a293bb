// "go perft N": the number of legal move sequences of length N, in the
// format move-generation tools exchange.
#pragma once

// Prints "move: count" for every legal root move, then "Nodes searched: N".
// Depth 0 counts the position itself; a position that cannot be searched
// has no moves to count.
void print_perft(int depth);
