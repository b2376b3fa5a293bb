// Everything the engine prints while and after it thinks.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int MATE_THRESHOLD = 28976;

// The full information line, with the principal variation read back from
// the PV table; elapsed in microseconds since search_start. Sets
// ponder_move to the second move of the line, or clears it.
void report_line(int64_t elapsed, int alpha, int score, int beta);
// The same for line number multipv of a MultiPV search, from its first move
// (an exact score, no bound); only line 1 sets ponder_move.
void report_multipv_line(int multipv, Move first, int depth, int score, int64_t elapsed);
// The periodic time, node and processor-load line.
void report_time(int64_t elapsed);
void report_bestmove();

const char* score_text(int score);
const char* bound_text(int score, int alpha, int beta);

// Prints one line (a line feed is added) and flushes, unless the search is
// detached from the protocol.
void emit_line(const char* text);
