#include "uci/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/cpu.h"
#include "platform/output.h"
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
static void write_tbhits(const SearchCounts& counts, char (&text)[32]) {
    text[0] = '\0';
    if (counts.tables_loaded) std::snprintf(text, sizeof text, " tbhits %" PRIu64, counts.tbhits);
}

// The pv runs to the end of the line in every client, so it comes last and
// the cpuload before it.
void report_line(const LineReport& line) {
    const SearchCounts& counts = line.counts;
    const int64_t ms = counts.elapsed_us / 1000;
    char pv_text[PV_TEXT_SIZE];
    write_moves(line.pv, pv_text);
    char multipv_text[24] = "";
    if (line.multipv > 0) std::snprintf(multipv_text, sizeof multipv_text, " multipv %d", line.multipv);
    char cpuload_text[24];
    write_cpuload(counts.elapsed_us, cpuload_text);
    char wdl_text[32] = "";
    if (show_wdl) std::snprintf(wdl_text, sizeof wdl_text, " wdl %d %d %d", line.wdl.win, line.wdl.draw, line.wdl.loss);
    char tbhits_text[32];
    write_tbhits(counts, tbhits_text);
    const char* bound = bound_text(line.bound);
    char text[PV_TEXT_SIZE + 256];
    std::snprintf(text, sizeof text,
                  "info depth %d seldepth %d%s score %s%s%s%s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64
                  " hashfull %d%s%s%s%s",
                  line.depth, line.seldepth, multipv_text, score_text(line.score), wdl_text, bound[0] ? " " : "", bound,
                  uint64_t(ms), counts.nodes, nodes_per_second(counts.nodes, ms), counts.hashfull, tbhits_text,
                  cpuload_text, pv_text[0] ? " pv " : "", pv_text);
    write_line(text);
}

void report_time(const ProgressReport& progress) {
    const SearchCounts& counts = progress.counts;
    const int64_t ms = counts.elapsed_us / 1000;
    const uint64_t cpu = process_cpu_time_us() - uint64_t(cpu_mark);
    char tbhits_text[32];
    write_tbhits(counts, tbhits_text);
    char text[192];
    std::snprintf(text, sizeof text, "info time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64 " hashfull %d%s cpuload %u",
                  uint64_t(ms), counts.nodes, nodes_per_second(counts.nodes, ms), counts.hashfull, tbhits_text,
                  cpu_load(cpu, progress.span_us));
    write_line(text);
    cpu_mark += int64_t(cpu);
}

void report_bestmove(Move best, Move ponder) {
    char best_text[8], ponder_text[8], text[40];
    move_to_text(best, best_text);
    if (ponder == 0)
        std::snprintf(text, sizeof text, "bestmove %s", best_text);
    else
        std::snprintf(text, sizeof text, "bestmove %s ponder %s", best_text, move_to_text(ponder, ponder_text));
    write_line(text);
    flush_debug_log();
}

const char* score_text(ShownScore score) {
    std::snprintf(score_buffer, sizeof score_buffer, score.mate ? "mate %d" : "cp %d", score.value);
    return score_buffer;
}

const char* bound_text(ScoreBound bound) {
    return bound == ScoreBound::Upper ? "upperbound" : bound == ScoreBound::Lower ? "lowerbound" : "";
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
