// Monotonic wall clock for the time limits and the reports.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary fixed point; never goes backwards.
int64_t now_ms();
// The same clock in microseconds: the millisecond reading times 1000, so all
// search times share the clock's millisecond grain.
inline int64_t now_us() { return now_ms() * 1000; }
