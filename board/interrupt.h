// How make-move hands control to the search driver without board/ knowing
// the protocol: the driver installs the two hooks on each search thread.
#pragma once

#include <atomic>

using InterruptHook = void (*)();

// Every 4096 White moves made on this thread (the main thread's input and
// clock poll; a helper's node-count report).
extern constinit thread_local InterruptHook poll_hook;
// Raised by the main thread when the search ends; every thread's make-move
// tests it and calls its leave hook, which never returns.
extern std::atomic<bool> stop_search_threads;
extern constinit thread_local InterruptHook leave_hook;

inline void check_interrupt() {
    if (stop_search_threads.load(std::memory_order_relaxed)) leave_hook();
}
