// Large blocks of memory and the memory the machine can still give.
#pragma once

#include <cstdint>

// A block of zero bytes whose pages are not touched yet, on huge pages where
// the system offers them; null when the memory cannot be had.
void* zeroed_block(uint64_t bytes);
void release_block(void* block, uint64_t bytes);

// Physical memory the system can give without swapping, in bytes; 0 when
// the system does not say.
uint64_t available_memory();
