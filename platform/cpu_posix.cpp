// Processor figures from POSIX calls; the Windows ones are in cpu_windows.cpp.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/cpu.h"

#include <sys/resource.h>
#include <unistd.h>

static uint64_t to_us(const timeval& t) { return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_usec); }

uint64_t process_cpu_time_us() {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return to_us(usage.ru_utime) + to_us(usage.ru_stime);
}

uint32_t processor_count() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? uint32_t(n) : 1;
}

#endif
