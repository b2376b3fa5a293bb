// Zeroed blocks from anonymous mappings.
#ifndef _WIN32
#include "platform/memory.h"

#ifdef __linux__
#include <sys/mman.h>

// Huge pages are asked for because every table probe lands on a random
// page: with small pages nearly each one would also miss the address
// translation cache.
void* allocate_zeroed(uint64_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void release_zeroed(void* block, uint64_t bytes) {
    if (block) munmap(block, bytes);
}

#else
#include <cstdlib>

// Large blocks come from the allocator as fresh zero pages.
void* allocate_zeroed(uint64_t bytes) { return std::calloc(bytes, 1); }
void release_zeroed(void* block, uint64_t) { std::free(block); }

#endif
#endif
