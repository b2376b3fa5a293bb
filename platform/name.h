// The operating system the engine is built for, as the "id platform" line
// names it.
#pragma once

#ifdef _WIN32
#define PLATFORM_NAME "Windows"
#else
#define PLATFORM_NAME "Linux"
#endif
