// The fault is SIGBUS, delivered to the thread that read. Its handler leaves
// by siglongjmp to the guarded read's own frame, which is live below the
// fault; the search's abort jump never crosses a guarded read, since
// nothing in one polls. The guard saves no signal mask (that would be a
// system call per read): the handler unblocks SIGBUS itself before it
// jumps, as the system (or a sanitizer's wrapper) blocked it for the
// handler's run, and a fault while it is blocked would end the process.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/fault_guard.h"

#include <csetjmp>
#include <csignal>

#include <pthread.h>

#include "platform/per_thread.h"

namespace {

// The exit of the guarded read under way on this thread, null outside one.
// Static thread-local storage: the handler reads it by a plain load.
constinit PER_THREAD sigjmp_buf* guarded_exit = nullptr;
struct sigaction previous_action;

void on_bus_fault(int, siginfo_t*, void*) {
    if (sigjmp_buf* exit = guarded_exit) {
        guarded_exit = nullptr;
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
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
    action.sa_flags = SA_SIGINFO;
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
