/*
 * Defines the interrupt state; poll_hook starts as a no-op, callable before installation.
 */
#include "board/interrupt.h"

static void no_poll() {}

uint64_t poll_mask = POLL_MASK_DEFAULT;
constinit PER_THREAD InterruptHook poll_hook = no_poll;
std::atomic<bool> stop_search_threads{false};
constinit PER_THREAD InterruptHook leave_hook = nullptr;
