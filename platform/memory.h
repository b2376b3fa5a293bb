// Large blocks of memory and the memory the machine can still give.
#pragma once

#include <cstdint>

// A block of zero bytes; null when the memory cannot be had. Its pages are
// not touched yet: each is given on its first use, a small page at a time
// unless large pages were asked for (give_large_pages), or the system gives
// them for the whole block at once.
void* zeroed_block(uint64_t bytes);
// Asks for large pages under this part of a zeroed_block block: its next
// first touches get them, and where the system can, the small pages it
// already has are gathered into large ones now (which takes a while).
void give_large_pages(void* part, uint64_t bytes);
// Zeroes this part of a zeroed_block block; where the system can, by giving
// its pages back, so that it costs nothing and the part is as new.
void discard_pages(void* part, uint64_t bytes);
// Gives back a block of zeroed_block; bytes is the size it was made with.
void release_block(void* block, uint64_t bytes);

// Physical memory the system can give without swapping, in bytes; 0 when
// the system does not say.
uint64_t available_memory();

// Threads that may fault in a block side by side: the processors, or one
// where threads are few (a browser's fixed pool).
uint64_t page_fault_workers();
