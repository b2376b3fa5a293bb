// GCC 12's <regex> trips -Wmaybe-uninitialized inside its own headers when
// built with the sanitizers; the warning concerns the library, not the tests.
// Clang has no such warning.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
