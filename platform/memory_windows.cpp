// Large blocks from VirtualAlloc, on large pages when the account holds the
// "Lock pages in memory" right; the free memory from the system's count.
#ifdef _WIN32
#include "platform/memory.h"

#include <windows.h>

#include <cstring>

#include "platform/cpu.h"

namespace {

// The right must be granted to the account by an administrator and then
// switched on by the process itself. The large page size, or 0 when they
// cannot be used.
SIZE_T enable_large_pages() {
    const SIZE_T size = GetLargePageMinimum();
    if (size == 0) return 0;
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
    TOKEN_PRIVILEGES privilege{};
    privilege.PrivilegeCount = 1;
    privilege.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges succeeds even when the right is not held; only
    // the last error tells.
    const bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privilege.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &privilege, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled ? size : 0;
}

}  // namespace

// The table's probes land on random pages: with small pages nearly each one
// would also miss the address translation cache. Large pages are locked in
// memory and given at once; ordinary ones on first touch.
void* zeroed_block(uint64_t bytes) {
    static const SIZE_T large_page = enable_large_pages();
    if (large_page && bytes % large_page == 0) {
        void* block = VirtualAlloc(nullptr, SIZE_T(bytes), MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (block) return block;
    }
    return VirtualAlloc(nullptr, SIZE_T(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// Large pages come with the block or not at all.
void give_large_pages(void*, uint64_t) {}

void discard_pages(void* part, uint64_t bytes) { std::memset(part, 0, SIZE_T(bytes)); }

void release_block(void* block, uint64_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// Physical memory not in use, standby pages (caches the system drops at
// need) included.
uint64_t available_memory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? uint64_t(status.ullAvailPhys) : 0;
}

uint64_t page_fault_workers() { return processor_count(); }

#endif
