// The tables inside the search: which nodes probe them, what a result
// scores and what it proves. The one test every node pays is a count of the
// men against tb_probe_men, which is 0 while no table is loaded.
#pragma once

#include "board/position.h"
#include "search/tablebase.h"
#include "search/tt.h"

// Set before each search: the most men a node probes with (0: none probes),
// the depth in half plies a node needs to probe with exactly that many men
// (with fewer it always probes), and whether the fifty-move rule decides
// cursed wins and blessed losses.
extern int tb_probe_men;
extern int tb_probe_depth;
extern bool tb_rule50;
// The probes that answered in this thread's search.
extern constinit PER_THREAD uint64_t tb_hits;

// A result of the tables: its score and the bounds it proves, TT_LOWER for a
// win, TT_UPPER for a loss, both for a draw; none when the node does not
// probe or no table answers.
struct TableResult {
    int score;
    uint8_t bounds;
};

// Only after a capture or pawn move (the tables count from there) and
// without castling rights; for a legal position only.
TableResult probe_tables(int depth);

inline bool within_probe_men() { return popcount(board.occupied) <= tb_probe_men; }

// Zero-window nodes: does a result of the tables end the node at value v?
// Then s is the answer, stored as the node would store its own.
inline bool tables_answer(int v, int depth, Move hash_move, int& s) {
    if (!within_probe_men()) return false;
    const TableResult r = probe_tables(depth);
    const int store_depth = depth < 1 ? 1 : depth;
    if ((r.bounds & TT_LOWER) && r.score >= v) {
        tt_store_lower(pos->hash_key, int(hash_move), store_depth, r.score);
    } else if ((r.bounds & TT_UPPER) && r.score < v) {
        tt_store_upper(pos->hash_key, store_depth, r.score);
    } else {
        return false;
    }
    s = r.score;
    return true;
}
