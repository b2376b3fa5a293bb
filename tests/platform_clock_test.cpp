// The wall clock and the processor figures the reports are built from.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/cpu.h"

// Busy for 20 ms of processor time: the wall clock, which cannot run slower
// than the processor time of one thread, must have moved at least as far.
// A unit mistake on either side (s, ms, ns) breaks the comparison.
TEST(Platform, ClockAndProcessorTimeAgree) {
    const int64_t wall_start = now_ms();
    const uint64_t cpu_start = process_cpu_time_us();
    int64_t last = wall_start;
    uint64_t cpu = cpu_start;
    while (cpu - cpu_start < 20000 && last - wall_start < 5000) {
        int64_t now = now_ms();
        ASSERT_GE(now, last);  // monotonic
        last = now;
        cpu = process_cpu_time_us();
    }
    EXPECT_GE(cpu - cpu_start, 20000u);
    EXPECT_GE(last - wall_start, 19);
    EXPECT_EQ(now_us() % 1000, 0);
}

TEST(Platform, ProcessorCount) {
    EXPECT_GE(processor_count(), 1u);
    EXPECT_LE(processor_count(), 65536u);
}
