#include "engine/table_root.h"

#include <algorithm>
#include <cstdlib>

#include "board/position.h"
#include "engine/settings.h"
#include "search/search.h"
#include "search/table_probe.h"

static TablebaseRoot ranked;
static bool in_tables = false;

// The game's position occurred before since the last capture or pawn move:
// then only the shortest wins are safe from a repetition. Read from the
// game's records, before the root is set up from them.
static bool root_repeated() {
    const int back = std::min(int(pos->fifty_count), int(pos - ply_stack));
    for (int i = 4; i <= back; i += 2)
        if ((pos - i)->hash_key == pos->hash_key) return true;
    return false;
}

void start_table_root() {
    const int men = std::min(tablebase_pieces(), syzygy_probe_limit);
    tb_probe_men = men;
    tb_probe_depth = 2 * syzygy_probe_depth;
    tb_rule50 = syzygy_rule50;
    in_tables = popcount(board.occupied) <= men && probe_root(syzygy_rule50, root_repeated(), ranked);
    // Ranked by distance to zeroing, the root moves alone keep the result:
    // the search below them is left to find the mates.
    if (in_tables && ranked.by_dtz) tb_probe_men = 0;
}

bool root_in_tables() { return in_tables; }

static const TablebaseRootMove* ranked_move(Move m) {
    for (int i = 0; i < ranked.count; ++i)
        if (ranked.moves[i].move == (m & MOVE_IDENTITY)) return &ranked.moves[i];
    return nullptr;
}

Move table_best_move() { return in_tables ? ranked.moves[0].move : 0; }

int table_rank(Move m) {
    const TablebaseRootMove* r = in_tables ? ranked_move(m) : nullptr;
    return r ? r->rank : 0;
}

int same_rank_count(const Move* moves) {
    int count = 0;
    if (!in_tables) {
        while (moves[count]) ++count;
        return count;
    }
    while (moves[count] && table_rank(moves[count]) == table_rank(moves[0])) ++count;
    return count;
}

bool table_line_drawn(Move m) {
    const TablebaseRootMove* r = in_tables ? ranked_move(m) : nullptr;
    // A cursed win or a blessed loss scores one point off zero.
    return r && std::abs(tablebase_score(r->wdl, 1, syzygy_rule50)) <= 1;
}

int table_line_score(Move m, int score) {
    const TablebaseRootMove* r = in_tables ? ranked_move(m) : nullptr;
    if (!r || score > MATE_THRESHOLD || score < -MATE_THRESHOLD) return score;
    return tablebase_score(r->wdl, 1, syzygy_rule50);
}
