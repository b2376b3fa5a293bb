// The helper threads of a parallel search: each searches the same root with
// its own position and tables and shares only the transposition table. The
// main thread alone serves the protocol; helpers are parked between searches.
#pragma once

#include <cstdint>

#include "platform/per_thread.h"

// The "Threads" option, clamped to 1..MAX_SEARCH_THREADS. Called between
// searches; creates or ends helpers only when the count changes.
void set_search_threads(int threads);
int search_thread_count();

// Wakes every helper on the root the driver has published.
void start_helper_searches();
// Raises the stop flag; the helpers leave their searches within a few
// moves each.
void stop_helper_searches();
// Returns once every helper is parked again, and lowers the flag. Nothing
// the helpers read may change before: the table, its age, the limits.
void await_parked_helpers();
// The nodes the helpers have counted in this search (exact once they are stopped).
uint64_t helper_node_total();
