// One search per "go": the root set up and taken back, the helpers started
// and stopped, the answer chosen and shown; and a fixed-depth entry for
// tools and tests.
#pragma once

#include "engine/threads.h"

// Runs one search with the limits set_limits has set; returns after the
// answer has been shown.
void start_search();

// A helper thread's part of the search the main thread has started: the
// same root, searched silently until the stop flag is raised. Its node
// count and finished iterations are published as it goes. index counts
// helpers from 1.
void helper_search(int index, HelperReport& report);

// Searches the current position to the given depth in plies, as "go depth"
// would, but shows nothing and leaves standard input alone. Returns
// best_score; best_move and best_depth hold the result.
int search_fixed_depth(int plies);

// A position whose missing or capturable king makes search (and move
// counting) unsafe: broken by the set-up checks, or the side that just moved
// left in check. Fills the attack maps of the current position.
bool position_unsearchable();
