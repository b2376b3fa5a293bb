// The fault is SIGBUS, delivered to the thread that read. Its handler leaves
// by siglongjmp to the guarded read's own frame, which is live below the
// fault; the search's abort jump never crosses a guarded read, since
// nothing in one polls. The handler runs with SIGBUS unblocked
// (SA_NODEFER), so the jump need not restore the signal mask, and the
// guard saves none: no system call per read.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/fault_guard.h"

#include <csetjmp>
#include <csignal>

#include "platform/per_thread.h"

namespace {

// The exit of the guarded read under way on this thread, null outside one.
// Static thread-local storage: the handler reads it by a plain load.
constinit PER_THREAD sigjmp_buf* guarded_exit = nullptr;
struct sigaction previous_action;

void on_bus_fault(int, siginfo_t*, void*) {
    if (sigjmp_buf* exit = guarded_exit) {
        guarded_exit = nullptr;
        siglongjmp(*exit, 1);
    }
    // Not ours: the fault comes again on return, under the action before.
    sigaction(SIGBUS, &previous_action, nullptr);
}

}  // namespace

void catch_mapped_read_faults() {
    static bool caught = false;
    if (caught) return;
    struct sigaction action {};
    action.sa_sigaction = on_bus_fault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    caught = sigaction(SIGBUS, &action, &previous_action) == 0;
}

bool run_guarded(void (*read)(void* context), void* context) {
    sigjmp_buf exit;
    if (sigsetjmp(exit, 0) != 0) return false;
    guarded_exit = &exit;
    read(context);
    guarded_exit = nullptr;
    return true;
}
#endif
