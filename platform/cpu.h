// The machine as the reports describe it: processor figures for the cpuload
// figure and the system's name for the "id platform" line.
#pragma once

#include <cstdint>

// Processor time used by the process so far (user plus system), microseconds.
uint64_t process_cpu_time_us();
// Number of processors online (at least 1).
uint32_t processor_count();
// The operating system the engine was built for.
const char* platform_name();
