/*
 * Turns a win-draw-loss probe of the current position into a search score and the bounds it
 * proves.
 */
#include "search/table_probe.h"

int tb_probe_men = 0;
int tb_probe_depth = 2;
bool tb_rule50 = true;
constinit PER_THREAD uint64_t tb_hits = 0;

TableResult probe_tables(int depth) {
    const int men = popcount(board.occupied);
    if ((men == tb_probe_men && depth < tb_probe_depth) || pos->castling || pos->fifty_count) return {0, 0};
    const Wdl wdl = probe_wdl();
    if (wdl == WDL_FAILED) return {0, 0};
    ++tb_hits;
    const int score = tablebase_score(wdl, ply_index(), tb_rule50);
    // With tb_rule50 a cursed win scores 1, not above 1, so it gets both bounds like a draw.
    const uint8_t bounds = score > 1 ? TT_LOWER : score < -1 ? TT_UPPER : uint8_t(TT_LOWER | TT_UPPER);
    return {score, bounds};
}
