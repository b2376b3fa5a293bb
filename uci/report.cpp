#include "uci/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/limits.h"
#include "engine/multipv.h"
#include "engine/pv_walk.h"
#include "engine/root_state.h"
#include "engine/settings.h"
#include "engine/table_root.h"
#include "engine/threads.h"
#include "engine/wdl.h"
#include "platform/cpu.h"
#include "platform/output.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "uci/debug_log.h"
#include "uci/move_text.h"

uint32_t cpu_count = 0;
bool show_wdl = false;
bool report_cpuload = true;
int64_t cpu_mark = 0;

// The longest line: 250 moves of up to five letters and their blanks.
constexpr int PV_TEXT_SIZE = MAX_PV_MOVES * 6 + 8;

static char score_buffer[24];  // score_text's

void start_reports() {
    report_cpuload = true;
    cpu_mark = int64_t(process_cpu_time_us());
}

// The text of a line's moves, blank-separated.
static void write_moves(const PrincipalVariation& line, char* out) {
    *out = '\0';
    for (int i = 0; i < line.length; ++i) {
        if (i > 0) *out++ = ' ';
        move_to_text(line.moves[i], out);
        out += std::strlen(out);
    }
}

// Processor load in tenths of a percent over a span of wall time.
static unsigned cpu_load(uint64_t cpu, int64_t span) {
    if (cpu_count == 0 || span <= 0) return 0;
    double load = 1000.0 * double(cpu) / (double(span) * double(cpu_count));
    return unsigned(load);
}

static uint64_t nodes_per_second(uint64_t nodes, int64_t ms) { return ms == 0 ? 0 : nodes / uint64_t(ms) * 1000; }

// " cpuload N" once per search, on the first full line after 0.2 s;
// otherwise the empty text.
static void write_cpuload(int64_t elapsed, char (&text)[24]) {
    text[0] = '\0';
    if (report_cpuload && elapsed > 200000) {
        uint64_t cpu = process_cpu_time_us() - uint64_t(cpu_mark);
        std::snprintf(text, sizeof text, " cpuload %u", cpu_load(cpu, elapsed));
        report_cpuload = false;
    }
}

// " tbhits N" while Syzygy tables are loaded, even before the first hit, as
// clients that show the count expect; otherwise the empty text.
static void write_tbhits(char (&text)[32]) {
    text[0] = '\0';
    if (tablebase_pieces() > 0) std::snprintf(text, sizeof text, " tbhits %" PRIu64, search_tbhits());
}

// The full line of a principal variation; multipv 0 leaves the field out.
// The pv runs to the end of the line in every client, so it comes last and
// the cpuload before it.
static void print_full_line(int multipv, Move first, int depth, int64_t elapsed, int alpha, int score, int beta) {
    uint64_t nodes = search_nodes();
    int seldepth = selective_depth();
    int64_t ms = elapsed / 1000;
    // A result of the tables is exact whatever window found it.
    const int shown = table_line_score(first, score);
    const char* bound = shown == score ? bound_text(score, alpha, beta) : "";
    score = shown;
    PrincipalVariation line;
    walk_principal_variation(first, score, multipv <= 1, line);
    char pv_text[PV_TEXT_SIZE];
    write_moves(line, pv_text);
    char multipv_text[24] = "";
    if (multipv > 0) std::snprintf(multipv_text, sizeof multipv_text, " multipv %d", multipv);
    char cpuload_text[24];
    write_cpuload(elapsed, cpuload_text);
    char wdl_text[32] = "";
    if (show_wdl) {
        // A draw the tables hold is certain.
        const WinDrawLoss wdl =
            table_line_drawn(first) ? WinDrawLoss{0, 1000, 0} : win_draw_loss(score, material_on_board());
        std::snprintf(wdl_text, sizeof wdl_text, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
    }
    char tbhits_text[32];
    write_tbhits(tbhits_text);
    char text[PV_TEXT_SIZE + 256];
    std::snprintf(text, sizeof text,
                  "info depth %d seldepth %d%s score %s%s%s%s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64
                  " hashfull %d%s%s%s%s",
                  depth / 2, seldepth, multipv_text, score_text(score), wdl_text, bound[0] ? " " : "", bound,
                  uint64_t(ms), nodes, nodes_per_second(nodes, ms), tt_hashfull(), tbhits_text, cpuload_text,
                  pv_text[0] ? " pv " : "", pv_text);
    write_line(text);
}

void report_line(int64_t elapsed, int alpha, int score, int beta) {
    print_full_line(0, best_move, best_depth, elapsed, alpha, score, beta);
}

void report_lines(int64_t elapsed) {
    RootLine shown[MAX_MULTIPV];
    const int count = collect_lines(shown);
    for (int i = 0; i < count; ++i)
        print_full_line(i + 1, shown[i].move, shown[i].depth, elapsed, -32767, shown[i].score, 32767);
}

void report_time(int64_t elapsed) {
    uint64_t nodes = search_nodes();
    int64_t ms = elapsed / 1000;
    uint64_t cpu = process_cpu_time_us() - uint64_t(cpu_mark);
    char tbhits_text[32];
    write_tbhits(tbhits_text);
    char text[192];
    std::snprintf(text, sizeof text,
                  "info time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64 " hashfull %d%s cpuload %u", uint64_t(ms),
                  nodes, nodes_per_second(nodes, ms), tt_hashfull(), tbhits_text,
                  cpu_load(cpu, elapsed - last_report_time));
    write_line(text);
    cpu_mark += int64_t(cpu);
    last_report_time = elapsed;
}

// UCI's null move when there is none; no ponder word without a ponder move.
void report_bestmove() {
    char best_text[8], ponder_text[8], text[40];
    move_to_text(best_move, best_text);
    if (ponder_move == 0)
        std::snprintf(text, sizeof text, "bestmove %s", best_text);
    else
        std::snprintf(text, sizeof text, "bestmove %s ponder %s", best_text, move_to_text(ponder_move, ponder_text));
    write_line(text);
    flush_debug_log();
}

const char* score_text(int score) {
    if (score > MATE_THRESHOLD)
        std::snprintf(score_buffer, sizeof score_buffer, "mate %d", (30001 - score) / 2);
    else if (score < -MATE_THRESHOLD)
        std::snprintf(score_buffer, sizeof score_buffer, "mate %d", (-30000 - score) / 2);
    else
        std::snprintf(score_buffer, sizeof score_buffer, "cp %d", score);
    return score_buffer;
}

const char* bound_text(int score, int alpha, int beta) {
    if (score <= alpha) return "upperbound";
    if (score >= beta) return "lowerbound";
    return "";
}

void report_depth(int plies) {
    char text[32];
    std::snprintf(text, sizeof text, "info depth %d", plies);
    write_line(text);
}

void report_current_move(Move m, int number) {
    char text[64], move_text[8];
    std::snprintf(text, sizeof text, "info currmove %s currmovenumber %d", move_to_text(m, move_text), number);
    write_line(text);
}

