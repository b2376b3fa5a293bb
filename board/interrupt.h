// How make-move hands control to the engine without board/ knowing what
// is above it: the engine installs the two hooks on each search thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/per_thread.h"

using InterruptHook = void (*)();

// Make-move polls when the White move count has these low bits all zero:
// every 4096 moves, more often under a node limit. The go command sets it.
extern uint64_t poll_mask;
constexpr uint64_t POLL_MASK_DEFAULT = 0xfff;
// The poll of this thread (the main thread's limits, clock and input; a
// helper's node-count report).
extern constinit PER_THREAD InterruptHook poll_hook;
// Raised by the main thread when the search ends; every thread's make-move
// tests it and calls its leave hook, which never returns.
extern std::atomic<bool> stop_search_threads;
extern constinit PER_THREAD InterruptHook leave_hook;

inline void check_interrupt() {
    if (stop_search_threads.load(std::memory_order_relaxed)) leave_hook();
}
