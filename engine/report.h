// What the engine tells the protocol of its search, as plain records: the
// protocol formats them and reads nothing else of the engine's state.
#pragma once

#include <type_traits>

#include <cstdint>

#include "board/types.h"
#include "engine/pv_walk.h"
#include "engine/wdl.h"

enum class ScoreBound : uint8_t { Exact, Upper, Lower };

// A score as shown: centipawns, or the moves to mate (negative when mated,
// 0 when mated already).
struct ShownScore {
    int value;
    bool mate;
};
ShownScore shown_score(int score);
// A score found with the window alpha..beta.
ScoreBound bound_of(int score, int alpha, int beta);

// The figures every report carries.
struct SearchCounts {
    int64_t elapsed_us;  // since the search started
    uint64_t nodes;  // over every thread
    int hashfull;  // permille of the table in use
    bool tables_loaded;  // Syzygy tables are loaded: tbhits is shown
    uint64_t tbhits;
};

// One line of the search.
struct LineReport {
    int depth;  // full plies of the iteration
    int seldepth;  // the deepest ply reached
    int multipv;  // the line's number from 1; 0 for the only line
    ShownScore score;
    ScoreBound bound;
    WinDrawLoss wdl;
    SearchCounts counts;
    PrincipalVariation pv;
};
// Lives in frames that the abort jump leaves without running destructors.
static_assert(std::is_trivially_destructible_v<LineReport>);

// The periodic progress line.
struct ProgressReport {
    SearchCounts counts;
    int64_t span_us;  // since the previous one
};

// The line from its first move, as the search left it; multipv 0 for the
// only line.
LineReport line_report(int multipv, Move first, int depth, int alpha, int score, int beta);
// The first line of an iteration, or the search's last: its score against
// the window it was searched with.
void report_iteration(int alpha, int score, int beta);
// The lines of a MultiPV iteration, numbered from 1.
void report_lines();
// The periodic progress line, elapsed microseconds after the search started.
void report_progress(int64_t elapsed);
// The move to ponder on after the best move of this score: the second move
// of its line as printed, or none.
Move ponder_reply(Move best, int score);
