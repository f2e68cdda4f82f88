# Cross build of the Windows programs for 32-bit Windows, the target they are
# made for, with Debian's mingw-w64 (package g++-mingw-w64-i686). Use with
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/mingw-w64-i686.cmake \
#         -DDIGEST_BUILD_TESTS=OFF -DDIGEST_BUILD_BENCH=OFF
set(DIGEST_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
