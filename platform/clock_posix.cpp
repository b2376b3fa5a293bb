// The POSIX clock; the Windows one is in clock_windows.cpp.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/clock.h"

#include <ctime>

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

#endif
