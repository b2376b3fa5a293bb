// Processor figures from the Windows process and system calls.
#ifdef _WIN32
#include "platform/cpu.h"

#include <windows.h>

// FILETIME counts 100 ns units.
static uint64_t to_us(const FILETIME& t) { return ((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10; }

uint64_t process_cpu_time_us() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return to_us(kernel) + to_us(user);
}

uint32_t processor_count() {
    // Every processor group counts, not only the one the process started in.
    DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return n > 0 ? uint32_t(n) : 1;
}

#endif
