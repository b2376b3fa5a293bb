// The root of one search: the legal root moves in order, the instant answer
// from the table, and iterative deepening with aspiration windows over one
// line or several (MultiPV).
#pragma once

// The deepest iteration, in half plies.
constexpr int SEARCH_DEPTH_LIMIT = 250;

// Searches the root the thread has set up, deeper and deeper, until the poll
// (main thread) or the stop flag (helpers) ends it; the results are the
// thread's root state.
void search_root();
