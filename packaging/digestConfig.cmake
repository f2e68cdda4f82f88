# find_package(digest): the imported static library digest::digest, its
# headers included as "digest/md5.h" and so on. The library needs nothing
# beyond the C++ standard library.
include(${CMAKE_CURRENT_LIST_DIR}/digestTargets.cmake)
