// The lines of a MultiPV search: the best move, then the best move without
// it, and so on. Each iteration searches them in turn; the lines finished so
// far and those of the last whole iteration make the lines shown.
#pragma once

#include "board/types.h"
#include "engine/settings.h"
#include "platform/per_thread.h"

struct RootLine {
    Move move;
    int score;
    int depth;  // half plies
};

// Each thread's own, as the root moves are: a helper searches one line.
// Lines searched in this search: MultiPV, but no more than the root moves.
extern constinit PER_THREAD int line_count;
// The current iteration's lines, line_done of them finished, and the
// lines of the last finished iteration (line_count of them once one is).
extern constinit PER_THREAD RootLine current_lines[MAX_MULTIPV];
extern constinit PER_THREAD int lines_done;
extern constinit PER_THREAD RootLine previous_lines[MAX_MULTIPV];
extern constinit PER_THREAD int previous_count;

void start_lines(int count);
// Orders the finished iteration's lines best first (equal scores keep their
// order), writes their moves to the front of the root list in that order and
// keeps them as the last whole iteration.
void finish_iteration_lines(Move* root_moves);
// The lines to show, at most line_count: the best move as the search has it
// now, the further lines of this iteration, then the last iteration's lines
// whose moves are not among them yet. Returns their number.
int collect_lines(RootLine* shown);
