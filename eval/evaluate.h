// Static evaluation. Besides the score it always leaves the attack, checker
// and blocker sets of the current record valid.
#pragma once

#include <algorithm>

#include "board/types.h"
#include "eval/psq.h"
#include "platform/per_thread.h"

// The widest early-exit window: with it the evaluation never stops early.
constexpr int32_t EVAL_WIDE_LO = -2147418112;  // 0x80010000
constexpr int32_t EVAL_WIDE_HI = 2147418112;  // 0x7fff0000

// lo and hi are from the point of view of the side that just moved; move is
// the move that led here, or 0.
void evaluate(int32_t lo, int32_t hi, Move move);

// Per search thread, like the evaluation cache below.
// Signed gain per piece code * 4095 + (move & 0xfff).
constexpr int MOVE_GAIN_SIZE = 16 * 4095 + 1;
extern constinit PER_THREAD int16_t move_gain[MOVE_GAIN_SIZE];
inline int16_t& gain_of(int piece, Move m) { return move_gain[piece * 4095 + (m & 0xfff)]; }

// Scores of full evaluations by hash_key: the low 15 bits of the key select
// the entry, bits 16-63 identify the position.
struct EvalCacheEntry {
    uint32_t score_and_key;  // low 16 bits: eval_score; high 16 bits: key bits 16-31
    uint32_t key_high;  // key bits 32-63
};
constexpr int EVAL_CACHE_SIZE = 32768;
extern constinit PER_THREAD EvalCacheEntry eval_cache[EVAL_CACHE_SIZE];
inline EvalCacheEntry& eval_cache_slot(uint64_t key) { return eval_cache[key & (EVAL_CACHE_SIZE - 1)]; }

void clear_eval_cache();
void clear_move_gain();

// Fills the pawn, material and piece-square tables and has every position
// set up from now on evaluated; called once at start-up, after the board's
// tables.
void init_evaluation();

// The arithmetic steps of the full evaluation after the terms are summed, in
// the order the evaluation applies them; scores are White's view.

// Opening and endgame halves blended by phase (0..32), times 32.
inline int blend_phase(PackedScore w, int phase) { return phase * opening_of(w) + (32 - phase) * endgame_of(w); }
// Material plus the blended terms, with the material table's scale (1/128).
inline int scaled_score(int material, int blended, int scale) { return scale * (material + blended / 32) / 128; }
// A leading side without enough pawn files loses up to factor/64 of 100.
// The products are never negative, so a shift divides them exactly; as a
// division by 64 one compiler turns the two cases into a 16-bit idiv.
inline int apply_draw_factors(int o, int white_factor, int black_factor) {
    if (o > 0) return o - ((std::min(o, 100) * white_factor) >> 6);
    return o + ((std::min(-o, 100) * black_factor) >> 6);
}
// Past fifty plies without a capture or pawn move the score shrinks toward the draw.
inline int fifty_move_scale(int o, int fifty_count) { return fifty_count > 50 ? (114 - fifty_count) * o / 64 : o; }
