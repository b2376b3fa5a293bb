/*
 * Writes text to stdout, then hands it to the tap, and flushes last, so the tap has the text even
 * when a failed flush ends the process.
 */
#include "platform/output.h"

#include <cstdio>
#include <cstdlib>

// A do-nothing default spares the writers a null test.
static void no_tap(const char*) {}
static OutputTap output_tap = no_tap;

void set_output_tap(OutputTap tap) { output_tap = tap ? tap : no_tap; }

static void flush_or_quit() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::exit(0);
}

void write_text(const char* text) {
    std::fputs(text, stdout);
    output_tap(text);
    flush_or_quit();
}

void write_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    output_tap(text);
    output_tap("\n");
    flush_or_quit();
}

void write_info_string(const char* text) {
    std::fputs("info string ", stdout);
    output_tap("info string ");
    write_line(text);
}
