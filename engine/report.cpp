/*
 * Turns the state of a search into plain records and hands them to the protocol. Line reports
 * share one builder, which first lets the tables correct the score and then takes bound, shown
 * score and line from the result. A detached search shows no lines.
 */
#include "engine/report.h"

#include "engine/hooks.h"
#include "engine/limits.h"
#include "engine/multipv.h"
#include "engine/root_state.h"
#include "engine/table_root.h"
#include "engine/threads.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/tt.h"

static SearchCounts counts_at(int64_t elapsed) {
    return {elapsed, search_nodes(), tt_hashfull(), tablebase_pieces() > 0, search_tbhits()};
}

ShownScore shown_score(int score) {
    // Plies to mate round up to moves: 29997 is three plies away and gives (30001 - 29997) / 2 =
    // 2.
    if (score > MATE_THRESHOLD) return {(30001 - score) / 2, true};
    // Being mated counts down to zero: -29998 gives -1, -30000 gives 0.
    if (score < -MATE_THRESHOLD) return {(-30000 - score) / 2, true};
    return {score, false};
}

ScoreBound bound_of(int score, int alpha, int beta) {
    return score <= alpha ? ScoreBound::Upper : score >= beta ? ScoreBound::Lower : ScoreBound::Exact;
}

LineReport line_report(int multipv, Move first, int depth, int alpha, int score, int beta) {
    LineReport r;
    // Iterations count half plies, so depth 22 is shown as 11.
    r.depth = depth / 2;
    r.seldepth = selective_depth();
    r.multipv = multipv;
    // A result of the tables is exact whatever window found it.
    const int shown = table_line_score(first, score);
    r.bound = shown == score ? bound_of(score, alpha, beta) : ScoreBound::Exact;
    r.score = shown_score(shown);
    // A draw the tables hold is certain.
    r.wdl = table_line_drawn(first) ? WinDrawLoss{0, 1000, 0} : win_draw_loss(shown, material_on_board());
    r.counts = counts_at(now_us() - search_start);
    // Walks with the corrected score, since a mate score limits the line's length.
    walk_principal_variation(first, shown, r.pv);
    return r;
}

static void report_line(int multipv, Move first, int depth, int alpha, int score, int beta) {
    protocol().show_line(line_report(multipv, first, depth, alpha, score, beta));
}

void report_iteration(int alpha, int score, int beta) {
    if (detached_search) return;
    report_line(0, best_move, best_depth, alpha, score, beta);
}

void report_lines() {
    if (detached_search) return;
    RootLine shown[MAX_MULTIPV];
    const int count = collect_lines(shown);
    // The window is wider than the root's own 30000 limits, so bound_of calls these scores exact.
    for (int i = 0; i < count; ++i) report_line(i + 1, shown[i].move, shown[i].depth, -32767, shown[i].score, 32767);
}

void report_progress(int64_t elapsed) {
    protocol().show_progress({counts_at(elapsed), elapsed - last_report_time});
    // Moved on only after the span above has been taken from it.
    last_report_time = elapsed;
}

Move ponder_reply(Move best, int score) {
    PrincipalVariation line;
    // Same score correction as in line_report, so both walks get the same length limit.
    walk_principal_variation(best, table_line_score(best, score), line);
    return line.length >= 2 ? line.moves[1] : 0;
}
