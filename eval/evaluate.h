// Static evaluation. Besides the score it always leaves the attack, checker
// and blocker sets of the current record valid.
#pragma once

#include "board/types.h"

// The widest early-exit window: with it the evaluation never stops early.
constexpr int32_t EVAL_WIDE_LO = -2147418112;  // 0x80010000
constexpr int32_t EVAL_WIDE_HI = 2147418112;   // 0x7fff0000

// lo and hi are from the point of view of the side that just moved; move is
// the move that led here, or 0.
void evaluate(int32_t lo, int32_t hi, Move move);

// Signed gain per piece code * 4095 + (move & 0xfff).
constexpr int MOVE_GAIN_SIZE = 16 * 4095 + 1;
extern int16_t move_gain[MOVE_GAIN_SIZE];
inline int16_t& gain_of(int piece, Move m) { return move_gain[piece * 4095 + (m & 0xfff)]; }

void clear_eval_cache();
void clear_move_gain();
