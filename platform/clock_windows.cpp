// The Windows clock: the performance counter, which is monotonic and far
// finer than the 15.6 ms tick of GetTickCount64, so time limits are met to
// the millisecond without raising the system timer's rate.
#ifdef _WIN32
#include "platform/clock.h"

#include <windows.h>

int64_t now_ms() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return int64_t(f.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // Split so that counts * 1000 cannot overflow after a long uptime.
    const int64_t c = count.QuadPart;
    return c / frequency * 1000 + c % frequency * 1000 / frequency;
}

#endif
