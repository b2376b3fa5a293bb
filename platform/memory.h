// Large zeroed blocks straight from the operating system, for the
// transposition table.
#pragma once

#include <cstdint>

// A block of bytes, all zero, on large pages where the system lets the
// process use them; nullptr when the memory cannot be had. Ordinary pages are
// given only when first touched, so a fresh block costs nothing to clear.
void* allocate_zeroed(uint64_t bytes);
// Gives back a block of allocate_zeroed; bytes is the size it was made with.
void release_zeroed(void* block, uint64_t bytes);
