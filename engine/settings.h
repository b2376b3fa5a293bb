// The options that shape a search, as the protocol sets them between searches.
#pragma once

// "Ponder" and "Move on Ponderhit" (1 Never, 2 Sometimes, 3 Always).
extern bool option_ponder;
extern int ponderhit_mode;
// "Move Overhead": milliseconds the answer takes to reach the clock, kept
// back from every clock and move time.
constexpr int MAX_MOVE_OVERHEAD = 5000;
extern int move_overhead_ms;
// Lines searched and shown per iteration: the best multipv_option moves.
constexpr int MAX_MULTIPV = 256;
extern int multipv_option;
// The strength limit: play at about strength_elo when limit_strength is set,
// else at the rating of skill_level (MAX_SKILL_LEVEL: the full engine).
constexpr int MIN_ELO = 400;
// Below this rating the engine plays as a weak player rather than as a
// hurried engine.
constexpr int WEAK_PLAYER_ELO = 1320;
constexpr int MAX_ELO = 2400;
constexpr int MAX_SKILL_LEVEL = 20;
extern bool limit_strength;
extern int strength_elo;
extern int skill_level;
// Seeds the weakened engine's choices from the position searched, so that
// games can be replayed; 0 seeds them from the clock.
constexpr int MAX_LEVEL_SEED = 2147483647;
extern int strength_seed;
// The Syzygy tables: the shallowest depth in plies at which a node with as
// many men as the largest table probes, whether the fifty-move rule turns
// cursed wins and blessed losses into draws, and the most men probed.
constexpr int MAX_SYZYGY_PROBE_DEPTH = 100;
constexpr int MAX_SYZYGY_PROBE_LIMIT = 7;
extern int syzygy_probe_depth;
extern bool syzygy_rule50;
extern int syzygy_probe_limit;
