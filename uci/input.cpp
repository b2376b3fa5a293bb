#include "uci/input.h"

#include <cstdlib>
#include <cstring>

#include "platform/streams.h"

// Bytes taken from standard input but not yet handed out as lines.
static char input_bytes[65536];
static int bytes_start = 0;
static int bytes_end = 0;
static bool input_ended = false;

// The line handed out last. It grows to the longest line seen and is kept:
// the poll reads inside the search, where no frame may own memory.
static char* line_text = nullptr;
static size_t line_capacity = 0;
// Handed out for a line that does not fit into memory or holds a zero byte
// (which would end its text early): it is dropped whole, never run in part.
static char dropped_line[1];

// Refills the empty buffer, blocking; false at the end of input or on an error.
static bool fill_buffer() {
    if (input_ended) return false;
    const int n = read_input_bytes(input_bytes, int(sizeof input_bytes));
    if (n == 0) {
        input_ended = true;
        return false;
    }
    bytes_start = 0;
    bytes_end = n;
    return true;
}

// Room for length characters and the terminating zero; false when memory runs out.
static bool reserve(size_t length) {
    if (length < line_capacity) return true;
    size_t capacity = line_capacity ? line_capacity : 256;
    while (capacity <= length) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(line_text, capacity));
    if (!grown) return false;
    line_text = grown;
    line_capacity = capacity;
    return true;
}

char* read_line() {
    size_t length = 0;
    bool fits = true;
    bool started = false;
    for (;;) {
        if (bytes_start == bytes_end && !fill_buffer()) {
            // A last line without its line feed still counts.
            if (!started) return nullptr;
            break;
        }
        started = true;
        const char* start = input_bytes + bytes_start;
        const size_t waiting = size_t(bytes_end - bytes_start);
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', waiting));
        const size_t n = feed ? size_t(feed - start) : waiting;
        fits = fits && reserve(length + n);
        if (fits) std::memcpy(line_text + length, start, n);
        length += n;
        bytes_start += int(n) + (feed ? 1 : 0);
        if (feed) break;
    }
    if (!fits || !reserve(length) || std::memchr(line_text, 0, length)) {
        dropped_line[0] = 0;
        return dropped_line;
    }
    // A carriage return before the line feed belongs to the line ending.
    if (length > 0 && line_text[length - 1] == '\r') length--;
    line_text[length] = 0;
    return line_text;
}

bool input_pending() { return bytes_start < bytes_end || input_ended || input_bytes_waiting(); }
