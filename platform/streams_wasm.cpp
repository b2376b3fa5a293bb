// Standard input of the threaded WebAssembly build. A blocked engine never returns to its
// host's event loop, so lines cannot come as messages: the host writes them
// into a ring of shared memory, Module.veldorInput, and the engine reads it
// directly, waiting on it with Atomics.wait. The page writes the ring from
// the browser's main thread; under Node.js a reader thread copies standard
// input into it. Standard output goes through the C library's stdout to the
// host's print hook, a line at a time.
//
// The ring: four 32-bit words (bytes written in all, bytes read in all, the
// end-of-input flag, unused), then the bytes, a power of two of them. One
// writer, one reader; the counts wrap around at 2^32.
#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
#include "platform/streams.h"

#include <emscripten.h>

// JavaScript, which clang-format would mangle.
// clang-format off
// Reads at most size bytes into buffer: the count, 0 at the end of input, or
// -1 when nothing is waiting and wait is false.
EM_JS(int, read_input_ring, (char* buffer, int size, bool wait), {
    const ring = Module['veldorInput'];
    if (!ring) return 0;
    const counts = new Int32Array(ring, 0, 4);
    const bytes = new Uint8Array(ring, 16);
    const mask = bytes.length - 1;
    for (;;) {
        const written = Atomics.load(counts, 0);
        const read = Atomics.load(counts, 1);
        const waiting = (written - read) >>> 0;
        if (waiting > 0) {
            const n = Math.min(size, waiting);
            for (let i = 0; i < n; i++) HEAPU8[buffer + i] = bytes[(read + i) & mask];
            Atomics.store(counts, 1, (read + n) | 0);
            Atomics.notify(counts, 1);
            return n;
        }
        if (Atomics.load(counts, 2)) return 0;
        if (!wait) return -1;
        Atomics.wait(counts, 0, written);
    }
});

// True when bytes wait in the ring or its writer has closed it.
EM_JS(bool, input_ring_ready, (), {
    const ring = Module['veldorInput'];
    if (!ring) return true;
    const counts = new Int32Array(ring, 0, 4);
    return Atomics.load(counts, 0) !== Atomics.load(counts, 1) || Atomics.load(counts, 2) !== 0;
});
// clang-format on

void prepare_standard_streams() {}

int read_input_bytes(char* buffer, int size) { return read_input_ring(buffer, size, true); }

bool input_bytes_waiting() { return input_ring_ready(); }

// A page or a Node.js pipe has no signal for a vanished reader.
void keep_running_on_broken_pipe() {}

#endif
