// The operating system the engine is built for, as the "id platform" line
// names it.
#pragma once

#ifdef _WIN32
#define PLATFORM_NAME "Windows"
#elif defined(__EMSCRIPTEN__)
#define PLATFORM_NAME "WebAssembly"
#else
#define PLATFORM_NAME "Linux"
#endif
