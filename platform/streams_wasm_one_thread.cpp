// Standard input of the one-thread WebAssembly build, which runs where shared
// memory is not available (a page that is not cross-origin isolated). Lines
// come as the host's events, which only its event loop delivers: the engine
// gives that loop a turn at its input polls, a few milliseconds apart, and
// waits in it for the next line. The turn is taken by Asyncify, which saves
// the engine's stack, returns to the host, and resumes where it left.
//
// The host keeps the inbox, Module.veldorInbox: {bytes: [Uint8Array...],
// ended: bool, wake: function or null}. It appends what arrives, sets ended
// when the input closes, and then calls and clears wake.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include "platform/streams.h"

#include <emscripten.h>

// JavaScript, which clang-format would mangle.
// clang-format off
// Moves at most size bytes from the inbox into buffer: the count, 0 at the
// end of input, or -1 when nothing waits.
EM_JS(int, take_inbox_bytes, (char* buffer, int size), {
    const inbox = Module['veldorInbox'];
    if (!inbox) return 0;
    let n = 0;
    while (n < size && inbox.bytes.length) {
        const chunk = inbox.bytes[0];
        const k = Math.min(size - n, chunk.length);
        HEAPU8.set(chunk.subarray(0, k), buffer + n);
        n += k;
        if (k === chunk.length) inbox.bytes.shift();
        else inbox.bytes[0] = chunk.subarray(k);
    }
    return n > 0 ? n : inbox.ended ? 0 : -1;
});

EM_JS(bool, inbox_ready, (), {
    const inbox = Module['veldorInbox'];
    return !inbox || inbox.ended || inbox.bytes.length > 0;
});

// Returns when the host has put something in the inbox.
EM_ASYNC_JS(void, await_inbox, (), {
    await new Promise((resolve) => { Module['veldorInbox'].wake = resolve; });
});

// One turn of the host's event loop, without a timer's minimum delay: under
// Node.js after its input events, in a worker after the messages already
// queued.
EM_ASYNC_JS(void, give_host_a_turn, (), {
    await new Promise((resolve) => {
        if (typeof setImmediate == 'function') return setImmediate(resolve);
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            channel.port1.close();
            resolve();
        };
        channel.port2.postMessage(0);
    });
});
// clang-format on

// How long the engine runs between turns: a stop waits at most this long
// for the event loop to deliver it.
constexpr double TURN_INTERVAL_MS = 5.0;
static double last_turn_ms = 0.0;

void prepare_standard_streams() {}

int read_input_bytes(char* buffer, int size) {
    for (;;) {
        const int n = take_inbox_bytes(buffer, size);
        if (n >= 0) return n;
        await_inbox();
        last_turn_ms = emscripten_get_now();
    }
}

bool input_bytes_waiting() {
    if (inbox_ready()) return true;
    const double now = emscripten_get_now();
    if (now - last_turn_ms < TURN_INTERVAL_MS) return false;
    give_host_a_turn();
    last_turn_ms = emscripten_get_now();
    return inbox_ready();
}

// A page or a Node.js pipe has no signal for a vanished reader.
void keep_running_on_broken_pipe() {}

#endif
