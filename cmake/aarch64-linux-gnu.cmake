# Cross build for 64-bit ARM Linux:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The compiler is Debian's g++-aarch64-linux-gnu. Every executable is linked
# statically, C and C++ runtime included: one file that runs on any aarch64
# Linux kernel, a Raspberry Pi's or an Android phone's, whatever C library
# (if any) the system has.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${arm64_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under QEMU's user-mode emulation when a test needs
# them run; being static, they need no sysroot (-L) to find a loader.
find_program(VELDOR_QEMU qemu-aarch64)
if(VELDOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELDOR_QEMU})
endif()
