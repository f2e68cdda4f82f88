# Settings shared by the mingw-w64 toolchain files; DIGEST_MINGW_TRIPLET names
# the target (x86_64-w64-mingw32 or i686-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${DIGEST_MINGW_TRIPLET}")

# The posix thread model of mingw-w64's C++ runtime, whose std::thread,
# std::mutex and std::condition_variable the threaded code uses (the win32
# model has none of them).
set(CMAKE_CXX_COMPILER ${DIGEST_MINGW_TRIPLET}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${DIGEST_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime linked in, so that the programs need no DLL beyond the
# system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
