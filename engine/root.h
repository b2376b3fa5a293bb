// The root of one search: the legal root moves in order, the instant answer
// from the table, and iterative deepening with aspiration windows over one
// line or several (MultiPV).
#pragma once

#include "board/types.h"

// The deepest iteration, in half plies.
constexpr int SEARCH_DEPTH_LIMIT = 250;

// Searches the root the thread has set up, deeper and deeper, until the poll
// (main thread) or the stop flag (helpers) ends it; the results are the
// thread's root state.
void search_root();

// Keeps the legal moves of the "searchmoves" list, before the search starts
// (it makes moves, so it counts nodes).
void keep_legal_search_moves();

// The answer of a search abandoned before it scored a root move: the first
// listed move, else the tables' first move, else the first root move in
// order (the first legal one when the poll came before any was found). 0 when
// there is no legal move.
Move unsearched_answer();
