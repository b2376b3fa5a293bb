// Storage of the search state that every search thread has a copy of.
// MinGW's GCC emulates thread-local storage with a call per access, which
// halves the search's speed: built with it, the engine keeps a single copy
// and searches in one thread. The Windows toolchain file uses clang, which
// has none of that cost.
#pragma once

#if defined(__MINGW32__) && !defined(__clang__)
#define PER_THREAD
constexpr int MAX_SEARCH_THREADS = 1;
#else
#define PER_THREAD thread_local
constexpr int MAX_SEARCH_THREADS = 256;
#endif
