// The root in the Syzygy tables: before a search the main thread ranks the
// root moves by the tables; every thread then searches the moves of the best
// rank first, and the lines show the tables' results.
#pragma once

#include "board/types.h"

// Sets the probes of the search from the options and, when the tables hold
// the game's position, ranks its moves. On the main thread before the root
// is set up, for a position that can be searched.
void start_table_root();

// The tables ranked the moves of this search's root.
bool root_in_tables();

// The move the tables rank first: the answer of a search stopped before its
// first move was searched. 0 when the root is not in the tables.
Move table_best_move();

// The tables' rank of a root move, higher is better; 0 when the root is not
// in the tables.
int table_rank(Move m);

// The moves of the list (ending with 0) from the first on that share its
// rank: a line keeps to them, so that the lines follow the tables' order.
int same_rank_count(const Move* moves);

// The tables hold the game drawn after the root move m (a cursed win or a
// blessed loss too, under the fifty-move rule).
bool table_line_drawn(Move m);

// The score a line starting with m shows: the tables' result after m, unless
// the search proved a mate.
int table_line_score(Move m, int score);
