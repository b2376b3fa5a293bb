#include "uci/input.h"

#include "platform/streams.h"

// Bytes taken from standard input but not yet handed out as lines.
static char stdin_buffer[65536];
static int buffer_start = 0;
static int buffer_end = 0;
static bool input_ended = false;

// Refills the empty buffer, blocking; false at the end of input or on an error.
static bool fill_buffer() {
    if (input_ended) return false;
    const int n = read_input_bytes(stdin_buffer, int(sizeof stdin_buffer));
    buffer_start = 0;
    buffer_end = n;
    input_ended = n == 0;
    return !input_ended;
}

bool read_line(char* line, int size) {
    int length = 0;
    for (;;) {
        if (buffer_start == buffer_end && !fill_buffer()) {
            // A last line without its line feed still counts.
            line[length] = 0;
            return length > 0;
        }
        char c = stdin_buffer[buffer_start++];
        if (c == '\n') {
            // A carriage return before the line feed belongs to the line ending.
            if (length > 0 && line[length - 1] == '\r') length--;
            break;
        }
        line[length++] = c;
        if (length == size - 1) break;  // the rest arrives as the next piece
    }
    line[length] = 0;
    return true;
}

bool input_pending() {
    return buffer_start < buffer_end || input_ended || input_bytes_waiting();
}
