// The WebAssembly clock: the host's performance clock, monotonic and finer
// than a millisecond in a browser and under Node.js alike.
#ifdef __EMSCRIPTEN__
#include "platform/clock.h"

#include <emscripten.h>

int64_t now_ms() { return int64_t(emscripten_get_now()); }

#endif
