// Syzygy endgame tables, probed through the Fathom library where the build
// found it; a build without it has the same functions, and they report that
// no table is loaded.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "search/search.h"

#ifdef _WIN32
constexpr char TABLEBASE_PATH_SEPARATOR = ';';
#else
constexpr char TABLEBASE_PATH_SEPARATOR = ':';
#endif

// A folder or file that the load passed over, and why.
struct TablebaseProblem {
    std::string path;
    std::string reason;
};

struct TablebaseLoad {
    int wdl_tables = 0;  // win-draw-loss files in use
    int dtz_tables = 0;  // distance-to-zero files in use
    int pieces = 0;  // the most men of a table in use, kings included
    std::vector<TablebaseProblem> left_out;
};

// Replaces the loaded tables by those of the folders in paths, separated by
// TABLEBASE_PATH_SEPARATOR and each taken whole, spaces included; "" or
// "<empty>" only unloads. Every file is checked before the prober sees it,
// and the files left out are listed. Only between searches.
TablebaseLoad load_tablebases(const char* paths);

// Whether this build has a prober at all; without one nothing ever loads.
bool tablebase_prober_built();

// Whether a probe faulted (a file changed on disk since it was loaded):
// then no probe reads the tables until they are loaded again.
bool tablebase_read_faulted();
// Loads the same folders again, where the changed files fail their checks,
// and says which were left out. Only between searches, with no thread
// probing.
std::string reload_after_read_fault();

// The most men of a loaded table, 0 when none is loaded.
int tablebase_pieces();

// Results from the side to move's view. Cursed wins and blessed losses are
// decided only by the fifty-move rule.
enum Wdl : int {
    WDL_LOSS = -2,
    WDL_BLESSED_LOSS = -1,
    WDL_DRAW = 0,
    WDL_CURSED_WIN = 1,
    WDL_WIN = 2,
    WDL_FAILED = 3,  // no table answers for this position
};

// The result of the current position of this thread, for a legal position
// only. WDL_FAILED beyond tablebase_pieces() men, with castling rights, with
// a fifty-move count other than 0 (the tables count from a capture or pawn
// move), or when its table is missing. Safe on every thread at once.
Wdl probe_wdl();

struct TablebaseRootMove {
    Move move;  // the engine's move word: en passant and promotions included
    int rank;  // higher is better: the root searches the moves of the top rank only
    Wdl wdl;  // the result after the move, the root side's view, by the rule asked for
};

struct TablebaseRoot {
    bool by_dtz;  // ranked by distance to zeroing; false: by win-draw-loss only
    Wdl wdl;  // the root's result by the rule asked for
    int dtz;  // plies to the next capture or pawn move under best play,
              // below 0 when losing; 0 for a draw and when ranked by
              // win-draw-loss
    int count;
    TablebaseRootMove moves[MAX_MOVES];
};

// Ranks every legal move of the current position by its distance to zeroing,
// or by win-draw-loss alone where a distance table is missing. With rule50
// a win or loss the fifty-move rule spoils is a draw; repeated: the position
// has occurred before since the last capture or pawn move, so only the
// shortest wins keep the top rank. The moves come best rank first. False
// when the tables cannot rank every move (too many men, castling rights, a
// table missing) and when there is no legal move. Not thread safe: for the
// root, before the helpers start.
bool probe_root(bool rule50, bool repeated, TablebaseRoot& root);

// Search scores of tablebase results: wins above every evaluation and below
// every mate, TABLEBASE_WIN minus the ply where the result was found, so that
// nearer wins come first and a real mate beats any of them.
constexpr int TABLEBASE_WIN = 28000;
static_assert(TABLEBASE_WIN - PLY_STACK_SIZE > -MATE_THRESHOLD_SEARCH, "above the evaluations");
static_assert(TABLEBASE_WIN < MATE - PLY_STACK_SIZE, "below the mates");

// With rule50 a cursed win or blessed loss scores as the draw it is, just off
// zero toward the side the tables favour; without it as a win or loss.
constexpr int tablebase_score(Wdl wdl, int ply, bool rule50) {
    switch (wdl) {
    case WDL_WIN: return TABLEBASE_WIN - ply;
    case WDL_CURSED_WIN: return rule50 ? 1 : TABLEBASE_WIN - ply;
    case WDL_BLESSED_LOSS: return rule50 ? -1 : ply - TABLEBASE_WIN;
    case WDL_LOSS: return ply - TABLEBASE_WIN;
    default: return 0;
    }
}
