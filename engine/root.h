// The search driver: one search per "go", iterative deepening over the root
// moves, and a fixed-depth entry for tools and tests.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "engine/threads.h"

// Runs one search with the limits the go command has set; returns after
// "bestmove" has been printed.
void start_search();

// A helper thread's part of the search the main thread has started: the
// same root, searched silently until the stop flag is raised. Its node
// count and finished iterations are published as it goes. index counts
// helpers from 1.
void helper_search(int index, HelperReport& report);

// Searches the current position to the given depth in plies, as "go depth"
// would, but prints nothing and leaves standard input alone. Returns
// best_score; best_move and best_depth hold the result.
int search_fixed_depth(int plies);

// A position whose missing or capturable king makes search (and move
// counting) unsafe: broken by the set-up checks, or the side that just moved
// left in check. Fills the attack maps of the current position.
bool position_unsearchable();

// The helpers clear their history, move gains and evaluation caches at the
// start of the next search that runs.
void forget_helper_searches();

// Takes back the last move on the board with the routine of the colour that made it.
void undo_last_move(Move m);

// While set, the search neither prints nor serves standard input.
extern bool detached_search;

// "go infinite" and "go ponder" may not answer before "stop" (or, when
// pondering, "ponderhit"): a search that has run out of depth first serves
// input until then.
void await_release();
