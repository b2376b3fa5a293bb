#include "uci/input.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

// Bytes taken from file descriptor 0 but not yet handed out as lines.
static char stdin_buffer[65536];
static int buffer_start = 0;
static int buffer_end = 0;
static bool input_ended = false;

// Refills the empty buffer, blocking; false at the end of input or on an error.
static bool fill_buffer() {
    if (input_ended) return false;
    for (;;) {
        ssize_t n = read(0, stdin_buffer, sizeof stdin_buffer);
        if (n > 0) {
            buffer_start = 0;
            buffer_end = int(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        input_ended = true;
        return false;
    }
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
    if (buffer_start < buffer_end || input_ended) return true;
    pollfd request = {0, POLLIN, 0};
    // Any event, including a hang-up or an error, makes the next read return
    // at once, so it counts as pending; a failed test does too, as the read
    // then simply waits for the line.
    int ready;
    do ready = poll(&request, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}
