// Search-control state shared by the go command, the driver, the reports and
// the input poll. Times are microseconds.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "board/interrupt.h"
#include "board/types.h"

constexpr int64_t TIME_UNSET = 0x0FFFFFFFFFFFFFFFLL;

// Limits set by "go".
extern int max_depth;
extern int64_t hard_limit, soft_limit, early_limit, late_limit;
extern float time_ratio;
extern int64_t increment;
extern bool pondering;
extern bool extension_used;
extern bool report_cpuload;
extern int64_t last_report_time;
// "nodes": the search ends once this many are counted; NODES_UNSET = no limit.
constexpr uint64_t NODES_UNSET = ~uint64_t(0);
extern uint64_t node_limit;
// "mate": a finished iteration scoring at least this ends the search; above
// any score when not given.
extern int mate_goal;
// "searchmoves": the only root moves to search; none = every legal move.
extern Move search_moves[MAX_MOVES];
extern int search_move_count;

// The driver's state. The root search writes the thread-local part on
// every search thread; the main thread's copy is the one reported and the
// one the poll weighs.
extern bool searching;
extern int64_t search_start, limit_start, cpu_mark;
extern Move ponder_move;
extern int previous_search_depth;
extern bool instant_allowed;
extern constinit PER_THREAD std::jmp_buf abort_point;
extern constinit PER_THREAD Move best_move;
extern constinit PER_THREAD int best_score, best_depth, previous_score;
extern constinit PER_THREAD bool easy_move, score_dropped, fail_high_seen;

// Options and game state kept by the command loop.
extern bool option_ponder;
extern int ponderhit_mode;
extern uint32_t cpu_count;
extern bool new_game_pending;
// Lines searched and shown per iteration: the best multipv_option moves.
constexpr int MAX_MULTIPV = 256;
extern int multipv_option;
// The strength limit: play at about strength_elo when limit_strength is set.
constexpr int MIN_ELO = 1320;
constexpr int MAX_ELO = 2400;
extern bool limit_strength;
extern int strength_elo;

// Checks the limits and serves waiting input; d = plies of the iteration just
// finished, 0 from make-move.
void poll(int d);
// Leaves a running search at once (never returns then); idle: does nothing.
void abort_search();
