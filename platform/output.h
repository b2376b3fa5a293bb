// Standard output. Every line is flushed at once; a write that fails (the
// reader has gone) ends the process as "quit" does, since nobody would read
// what the engine goes on to print.
#pragma once

// Writes text as it stands (whole lines, each with its line feed) and flushes.
void write_text(const char* text);
// Writes text and a line feed, and flushes.
void write_line(const char* text);
// A diagnostic, in the one form a client shows: "info string " and text.
void write_info_string(const char* text);

// Sees every piece of text written, in order, as it is written: the
// protocol's debug log. None (the default) sees nothing.
using OutputTap = void (*)(const char* text);
void set_output_tap(OutputTap tap);
