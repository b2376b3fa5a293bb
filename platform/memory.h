// Large blocks of memory and the memory the machine can still give.
#pragma once

#include <cstdint>

// A block of zero bytes, on large pages where the system lets the process
// use them; null when the memory cannot be had. Ordinary pages are not
// touched yet: each is given on its first use.
void* zeroed_block(uint64_t bytes);
// Gives back a block of zeroed_block; bytes is the size it was made with.
void release_block(void* block, uint64_t bytes);

// Physical memory the system can give without swapping, in bytes; 0 when
// the system does not say.
uint64_t available_memory();
