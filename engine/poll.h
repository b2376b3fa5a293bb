// The stop rules of a search, the input poll run inside it, and "ponderhit".
#pragma once

// Checks the limits and serves waiting input; d = plies of the iteration just
// finished, 0 from make-move.
void poll(int d);
// Leaves a running search at once (never returns then); idle: does nothing.
void abort_search();

// "go infinite" and "go ponder" may not answer before "stop" (or, when
// pondering, "ponderhit"): a search that has run out of depth first serves
// input until then.
void await_release();

// "ponderhit": leaves ponder mode and, by the Move on Ponderhit option,
// ends the search now, keeps it going, or restarts its clock. Ignored
// unless a "go ponder" search is pondering.
void ponder_hit();
