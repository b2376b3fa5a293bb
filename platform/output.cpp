#include "platform/output.h"

#include <cstdio>
#include <cstdlib>

static void flush_or_quit() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::exit(0);
}

void write_text(const char* text) {
    std::fputs(text, stdout);
    flush_or_quit();
}

void write_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    flush_or_quit();
}

void write_info_string(const char* text) {
    std::fputs("info string ", stdout);
    write_line(text);
}
