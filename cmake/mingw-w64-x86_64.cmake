# Cross build of the Windows programs for 64-bit Windows with Debian's
# mingw-w64 (package g++-mingw-w64-x86-64). Use with
#   cmake -S . -B build-win64 -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DDIGEST_BUILD_TESTS=OFF -DDIGEST_BUILD_BENCH=OFF
set(DIGEST_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
