// Standard input through read and poll on file descriptor 0.
#ifndef _WIN32
#include "platform/streams.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

void prepare_standard_streams() {}

int read_input_bytes(char* buffer, int size) {
    for (;;) {
        ssize_t n = read(0, buffer, size_t(size));
        if (n >= 0) return int(n);
        if (errno != EINTR) return 0;
    }
}

bool input_bytes_waiting() {
    pollfd request = {0, POLLIN, 0};
    // Any event, including a hang-up or an error, makes the next read return
    // at once, so it counts as waiting.
    int ready;
    do ready = poll(&request, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

#endif
