#include "board/interrupt.h"

static void no_poll() {}

uint64_t poll_mask = POLL_MASK_DEFAULT;
constinit thread_local InterruptHook poll_hook = no_poll;
std::atomic<bool> stop_search_threads{false};
constinit thread_local InterruptHook leave_hook = nullptr;
