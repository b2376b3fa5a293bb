// "Debug Log File": every line read and every line written, appended to a
// file with its direction (">>" in, "<<" out) and the time of day to the
// millisecond. Buffered, written by the thread that reads or prints the
// line; flushed at each "bestmove" and when the engine ends.
#pragma once

// Opens the file (appending), or closes the log for an empty name or
// "<empty>"; a file that cannot be opened gets an info string and no log.
void set_debug_log(const char* path);
// A line read from standard input.
void log_input_line(const char* line);
void flush_debug_log();
