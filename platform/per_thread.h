// Storage of the search state that every search thread has a copy of.
// MinGW's GCC emulates thread-local storage with a call per access, which
// halves the search's speed: built with it, the engine keeps a single copy
// and searches in one thread. The Windows toolchain file uses clang, which
// has none of that cost.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(VELDOR_WASM_HELPERS)
#define VELDOR_WASM_HELPERS 0
#endif

#if defined(__MINGW32__) && !defined(__clang__)
#define PER_THREAD
constexpr int MAX_SEARCH_THREADS = 1;
#elif defined(__EMSCRIPTEN__)
// A WebAssembly thread is a worker, which a blocked engine cannot start: the
// helpers are the workers made ready with the engine (the build's count).
#define PER_THREAD thread_local
constexpr int MAX_SEARCH_THREADS = VELDOR_WASM_HELPERS + 1;
#else
#define PER_THREAD thread_local
constexpr int MAX_SEARCH_THREADS = 256;
#endif
