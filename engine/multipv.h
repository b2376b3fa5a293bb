// The lines of a MultiPV search: the best move, then the best move without
// it, and so on. Each iteration searches them in turn; the lines finished so
// far and those of the last whole iteration make the lines shown.
#pragma once

#include "board/types.h"

struct RootLine {
    Move move;
    int score;
    int depth;  // half plies
};

// Lines searched in this search: MultiPV, but no more than the root moves.
extern int line_count;
// The current iteration's lines, line_done of them finished, and the
// lines of the last finished iteration (line_count of them once one is).
extern RootLine current_lines[];
extern int lines_done;
extern RootLine previous_lines[];
extern int previous_count;

void start_lines(int count);
// Orders the finished iteration's lines best first (equal scores keep their
// order), writes their moves to the front of the root list in that order and
// keeps them as the last whole iteration.
void finish_iteration_lines(Move* root_moves);
// The lines to show, at most line_count: the best move as the search has it
// now, the further lines of this iteration, then the last iteration's lines
// whose moves are not among them yet. Returns their number.
int collect_lines(RootLine* shown);
