// Everything the engine prints while and after it thinks.
#pragma once

#include <cstdint>

#include "board/types.h"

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

// The full information line, with the principal variation read back from
// the PV table; elapsed in microseconds since search_start. Sets
// ponder_move to the second move of the line, or clears it.
void report_line(int64_t elapsed, int alpha, int score, int beta);
// The lines of a MultiPV search, numbered from 1, each with an exact score;
// only line 1 sets ponder_move.
void report_lines(int64_t elapsed);
// The periodic time, node and processor-load line.
void report_time(int64_t elapsed);
void report_bestmove();

const char* score_text(int score);
const char* bound_text(int score, int alpha, int beta);

// "info depth N" as an iteration of N plies begins.
void report_depth(int plies);
// "info currmove": the root move now searched, counted from 1.
void report_current_move(Move m, int number);
