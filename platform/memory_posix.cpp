// Large blocks from anonymous mappings; the free memory from the kernel.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cpu.h"

#ifdef __linux__
#include <sys/mman.h>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1 on; older kernels refuse it
#endif

// An anonymous mapping: zero pages, none touched before use, so asking for a
// large block costs nothing until it is used.
void* zeroed_block(uint64_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// Huge pages are asked for because the table's probes land on random pages:
// with small pages nearly each one would also miss the address translation
// cache. The first touch of a huge page clears 2 MB, and may have to compact
// memory first: milliseconds each, which only a caller off the clock can pay.
// A part that has no pages yet refuses the collapse; its touches fill it.
void give_large_pages(void* part, uint64_t bytes) {
    madvise(part, bytes, MADV_HUGEPAGE);
    madvise(part, bytes, MADV_COLLAPSE);
}

// A private anonymous mapping reads as zero again after this.
void discard_pages(void* part, uint64_t bytes) { madvise(part, bytes, MADV_DONTNEED); }

void release_block(void* block, uint64_t bytes) {
    if (block) munmap(block, bytes);
}

// The kernel's own estimate, which counts reclaimable caches as free.
uint64_t available_memory() {
    FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, info))
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    std::fclose(info);
    return uint64_t(kb) * 1024;
}

#else
// Large blocks come from the allocator as fresh zero pages.
void* zeroed_block(uint64_t bytes) { return std::calloc(bytes, 1); }
void give_large_pages(void*, uint64_t) {}
void discard_pages(void* part, uint64_t bytes) { std::memset(part, 0, bytes); }
void release_block(void* block, uint64_t) { std::free(block); }
uint64_t available_memory() { return 0; }

#endif

uint64_t page_fault_workers() { return processor_count(); }

#endif
