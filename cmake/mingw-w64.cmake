# Cross build for 64-bit Windows:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The compiler is clang with lld, on the MinGW-w64 headers, C runtime and C++
# library of Debian's g++-mingw-w64-x86-64-posix (the posix flavour carries
# the thread support std::thread needs). Clang gives Windows' own
# thread-local storage, a plain load off the thread's block; MinGW's GCC
# emulates it with a call per access, which halves the search's speed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${mingw_triple})
set(CMAKE_CXX_COMPILER_TARGET ${mingw_triple})
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# The GCC installation whose C++ library is used; clang does not find a
# directory named "12-posix" by itself.
file(GLOB mingw_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${mingw_triple}/*-posix)
list(SORT mingw_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET mingw_gcc_dirs 0 mingw_gcc)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${mingw_gcc}/include/c++ -isystem ${mingw_gcc}/include/c++/${mingw_triple}")
# The C++ runtime and the thread library go into each executable: a user
# copies veldor.exe alone, and it needs no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static -L${mingw_gcc}")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lstdc++ -lpthread -lkernel32 -ladvapi32" CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine when a test needs them run.
find_program(VELDOR_WINE NAMES wine wine64)
if(VELDOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELDOR_WINE})
endif()
# Test programs are listed when ctest runs them, so a build without Wine
# still succeeds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
