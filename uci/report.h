// Everything the engine prints while and after it thinks, formatted from
// the engine's reports.
#pragma once

#include <cstdint>

#include "engine/engine.h"

// Processors of the machine, read at "uci", for the processor load.
extern uint32_t cpu_count;
// " cpuload N" is shown once per search, on the first full line after 0.2 s.
extern bool report_cpuload;
// Processor time at the start of the search, then at the last periodic line.
extern int64_t cpu_mark;

// UCI_ShowWDL: every line with a score also shows " wdl W D L".
extern bool show_wdl;

// A search starts: the processor time it will be measured against.
void start_reports();

// The full information line; its pv comes last, as every client reads it.
void report_line(const LineReport& line);
// The periodic time, node and processor-load line.
void report_time(const ProgressReport& progress);
// UCI's null move when there is none; no ponder word without a ponder move.
void report_bestmove(Move best, Move ponder);

// "cp N", or "mate N" for a mate in N moves (negative when mated).
const char* score_text(ShownScore score);
const char* bound_text(ScoreBound bound);

// "info depth N" as an iteration of N plies begins.
void report_depth(int plies);
// "info currmove": the root move now searched, counted from 1.
void report_current_move(Move m, int number);
