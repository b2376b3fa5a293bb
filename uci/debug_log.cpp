#include "uci/debug_log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/output.h"

static FILE* log_file = nullptr;
// An output line is logged in pieces; the next piece starts a new one.
static bool at_line_start = true;

static void write_stamp(const char* direction) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    std::fprintf(log_file, "%02d:%02d:%02d.%03d %s ", local.tm_hour, local.tm_min, local.tm_sec, ms, direction);
}

// A full disk or a vanished folder ends the log, never the engine.
static void stop_on_error() {
    if (!log_file || !std::ferror(log_file)) return;
    std::fclose(log_file);
    log_file = nullptr;
    set_output_tap(nullptr);
    write_info_string("debug log: a write failed, logging stopped");
}

static void log_output(const char* text) {
    if (!log_file) return;
    for (const char* p = text; *p;) {
        if (at_line_start) write_stamp("<<");
        const char* feed = std::strchr(p, '\n');
        const size_t n = feed ? size_t(feed - p) + 1 : std::strlen(p);
        std::fwrite(p, 1, n, log_file);
        at_line_start = feed != nullptr;
        p += n;
    }
    stop_on_error();
}

void set_debug_log(const char* path) {
    if (log_file) {
        std::fclose(log_file);
        log_file = nullptr;
        set_output_tap(nullptr);
    }
    if (!*path || !std::strcmp(path, "<empty>")) return;
    // Binary: lines end in a line feed alone on every system, as the output does.
    log_file = std::fopen(path, "ab");
    if (!log_file) {
        char text[160];
        std::snprintf(text, sizeof text, "debug log: cannot open %.100s", path);
        write_info_string(text);
        return;
    }
    at_line_start = true;
    set_output_tap(log_output);
}

void log_input_line(const char* line) {
    if (!log_file) return;
    write_stamp(">>");
    std::fputs(line, log_file);
    std::fputc('\n', log_file);
    stop_on_error();
}

void flush_debug_log() {
    if (!log_file) return;
    std::fflush(log_file);
    stop_on_error();
}
