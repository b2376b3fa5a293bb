// Storage of the search state that every search thread has a copy of.
// MinGW's GCC emulates thread-local storage with a call per access, which
// halves the search's speed: its builds keep a single copy and search in one
// thread.
#pragma once

#if defined(__MINGW32__)
#define PER_THREAD
constexpr int MAX_SEARCH_THREADS = 1;
#else
#define PER_THREAD thread_local
constexpr int MAX_SEARCH_THREADS = 256;
#endif
