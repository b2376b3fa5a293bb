// Processor figures under WebAssembly. No host tells a page the processor
// time it used, so the busy main thread's wall time stands in for it: the
// engine's thread never sleeps while it searches.
#ifdef __EMSCRIPTEN__
#include "platform/cpu.h"

#include <emscripten.h>
#include <emscripten/threading.h>

uint64_t process_cpu_time_us() { return uint64_t(emscripten_get_now() * 1000.0); }

uint32_t processor_count() {
    const int n = emscripten_num_logical_cores();
    return n > 0 ? uint32_t(n) : 1;
}

#endif
