// The strength limit (UCI_LimitStrength and UCI_Elo, or Skill Level): a node
// budget per move and a controlled error in the choice among the best few
// moves, both set by the rating asked for. Below 1320 every move is a
// candidate, but only those noticed are chosen from, natural ones preferred.
#pragma once

#include <cstdint>

// Set at the start of each search from the options: false at full strength.
extern bool strength_limited;

// Reads the options for the search about to start.
void start_strength_limit();
// The rating asked for: UCI_Elo under UCI_LimitStrength, else Skill Level's.
int rated_elo();
// Lines this search needs: with an error to make, the near-best moves to
// choose from (every move below 1320); else 1.
int strength_lines();
// The budget of this search: true when an iteration that ended with
// d plies has spent it (d = 0: within an iteration, at a wide margin).
bool strength_budget_spent(int d);
// A weakened engine spends its nodes in a moment; on a clock it still takes
// the time a person expects of an opponent: until half the time the full
// engine would plan for the move has passed (never past its hard limit),
// serving input meanwhile, so that "stop" still answers at once. Without a
// clock, or under a depth, node or ponder search, it returns at once.
void hold_weakened_answer();
// Replaces best_move by a move of the lines shown (below 1320, of those
// noticed), each line's score plus a random error (and how natural the move
// looks), the largest chosen. The ponder move is dropped when the
// move changes.
void choose_weakened_move();

// What a rating gives: nodes per move (as for one line), the largest error
// in centipawns and the attention: the percent chance that a move without
// salience is noticed (100: every line is).
struct StrengthSetting {
    uint64_t nodes;
    int error;
    int attention;
};
StrengthSetting strength_setting(int elo);
