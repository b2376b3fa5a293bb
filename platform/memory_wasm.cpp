// Large blocks from the WebAssembly heap, which grows up to its fixed maximum.
#ifdef __EMSCRIPTEN__
#include "platform/memory.h"

#include <unistd.h>
#include <cstdlib>
#include <cstring>

#include <emscripten/heap.h>

void* zeroed_block(uint64_t bytes) {
    if (bytes > SIZE_MAX) return nullptr;
    return std::calloc(size_t(bytes), 1);
}

// The heap has one page size, and memory it has given stays with it.
void give_large_pages(void*, uint64_t) {}
void discard_pages(void* part, uint64_t bytes) { std::memset(part, 0, size_t(bytes)); }

void release_block(void* block, uint64_t) { std::free(block); }

// What the heap can still grow by: the room between its top and its maximum.
uint64_t available_memory() {
    const uint64_t top = uint64_t(uintptr_t(sbrk(0)));
    const uint64_t most = emscripten_get_heap_max();
    return most > top ? most - top : 0;
}

// The pool's threads are the search's helpers: a new one would wait for a free one.
uint64_t page_fault_workers() { return 1; }

#endif
