// The one reader of standard input. The idle loop and the poll inside a
// search both read through it, so a line is never lost between them or read
// twice, and the pending test sees bytes already taken into its buffer.
#pragma once

// Room for one line: at most 65535 characters and the terminating zero.
constexpr int LINE_BUFFER_SIZE = 65536;

// Reads the next line (or the next piece of a line longer than the buffer)
// into line, without its line feed, blocking until it is complete. Returns
// false at the end of input when nothing was read.
bool read_line(char* line, int size);

// True when a line, or the start of one, can be read without waiting (the
// end of input counts too: reading then reports it at once).
bool input_pending();
