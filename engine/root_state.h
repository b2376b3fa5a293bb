// What every search thread owns of the root: its copy of the result, the
// flags the stop rules read, its root moves and its place in the pool. The
// root search writes them on each thread; the main thread's copy is the one
// reported and the one the poll weighs.
#pragma once

#include <csetjmp>

#include "board/types.h"
#include "engine/threads.h"
#include "platform/per_thread.h"

// Armed by setjmp when a search starts on this thread; the poll and the
// stop flag leave the search by a longjmp here. The jump runs no destructor
// of the frames it leaves (undefined behaviour where one is due), so nothing
// a poll can unwind (root, nodes, make-move, the poll and what it dispatches)
// may hold an object with one: no std::vector, std::string or lock.
extern constinit PER_THREAD std::jmp_buf abort_point;
extern constinit PER_THREAD Move best_move;
extern constinit PER_THREAD int best_score, best_depth, previous_score;
extern constinit PER_THREAD bool easy_move, score_dropped, fail_high_seen;
// Legal root moves in search order; the upper half of each word is its
// ordering key.
extern constinit PER_THREAD Move root_moves[MAX_MOVES];
// 0 on the main thread; helpers count from 1. Helpers print nothing, never
// poll and never take the instant answer.
extern constinit PER_THREAD int helper_index;
// A helper's slot for what it shows the main thread.
extern constinit PER_THREAD HelperReport* own_report;

// The root results and counters every thread starts a search with.
void clear_root_results();
// What this thread's searches have learnt, below the root: the history, the
// move gains and the evaluation cache. A new game, Clear Hash and a new
// thread start without them.
void forget_thread_searches();
