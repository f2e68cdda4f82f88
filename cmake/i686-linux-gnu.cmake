# Cross build of the programs for 32-bit x86 Linux with Debian's cross
# compiler (package g++-i686-linux-gnu), run on a 64-bit machine through
# qemu-user's user-mode emulation (package qemu-user). Use with
#   cmake -S . -B build-i686 -G Ninja --toolchain cmake/i686-linux-gnu.cmake \
#         -DDIGEST_BUILD_TESTS=OFF -DDIGEST_BUILD_BENCH=OFF
# and run a program as, for example,
#   qemu-i386 -L /usr/i686-linux-gnu build-i686/multidigest/multidigest FILE
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C library and the C++ runtime of the target live below the sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-i386;-L;/usr/i686-linux-gnu")
