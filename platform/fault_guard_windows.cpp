// The fault is an in-page error, raised on the thread that read. A vectored
// handler resumes that thread at the state the guarded read captured
// before it began, a frame that is live below the fault, and the guard then
// sees the mark the handler left and returns false.
#ifdef _WIN32
#include "platform/fault_guard.h"

#include <windows.h>

#include "platform/per_thread.h"

namespace {

// The state to resume at, null outside a guarded read; the mark of a fault.
constinit PER_THREAD CONTEXT* guarded_resume = nullptr;
constinit PER_THREAD bool guarded_read_faulted = false;

// Windows raises an in-page error for a page of the file it cannot read;
// Wine raises a read access violation for a page past the end of a file cut
// short. Either, inside a guarded read, is a read of a mapped file.
bool mapped_read_fault(const EXCEPTION_RECORD& record) {
    constexpr ULONG_PTR READ = 0;
    return record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
        (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 1 &&
         record.ExceptionInformation[0] == READ);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    CONTEXT* resume = guarded_resume;
    if (!resume || !mapped_read_fault(*exception->ExceptionRecord)) return EXCEPTION_CONTINUE_SEARCH;
    guarded_resume = nullptr;
    guarded_read_faulted = true;
    *exception->ContextRecord = *resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void catch_mapped_read_faults() {
    static const bool caught = AddVectoredExceptionHandler(1, on_exception) != nullptr;
    (void)caught;
}

bool run_guarded(void (*read)(void* context), void* context) {
    CONTEXT resume;
    RtlCaptureContext(&resume);
    if (guarded_read_faulted) {
        guarded_read_faulted = false;
        return false;
    }
    guarded_resume = &resume;
    read(context);
    guarded_resume = nullptr;
    return true;
}
#endif
