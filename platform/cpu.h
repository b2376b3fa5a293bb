// Processor figures for the cpuload report.
#pragma once

#include <cstdint>

// Processor time used by the process so far (user plus system), microseconds.
uint64_t process_cpu_time_us();
// Number of processors online (at least 1).
uint32_t processor_count();
