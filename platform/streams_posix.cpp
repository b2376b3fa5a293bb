// Standard input through read and poll on file descriptor 0; SIGPIPE.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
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
    // Any event, a hang-up or an error too, makes the next read return at
    // once; a failed test counts as well, as the read then simply waits.
    int ready;
    do ready = poll(&request, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

void keep_running_on_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }

int hide_standard_error() {
    std::fflush(stderr);
    const int saved = dup(2);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && sink >= 0) dup2(sink, 2);
    if (sink >= 0) close(sink);
    return saved;
}

void restore_standard_error(int saved) {
    std::fflush(stderr);
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
}
#endif
