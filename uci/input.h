// The one reader of standard input. The idle loop and the poll inside a
// search both read through it, so a line is never lost between them or read
// twice, and the pending test sees bytes already taken into its buffer.
#pragma once

// Reads the next line whole, whatever its length, blocking until its line
// feed (or the end of input) has arrived, and returns it without the line
// ending; nullptr at the end of input when nothing was read. The text lives
// in the reader's own buffer: the caller may change it in place, and it
// stays valid until the next call.
char* read_line();

// True when a line, or the start of one, can be read without waiting (the
// end of input counts too: reading then reports it at once).
bool input_pending();
