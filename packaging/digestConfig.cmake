# find_package(digest): the imported library digest::digest (static, or shared
# from a shared build, which also gives digest::digest_static), its headers
# included as "digest/md5.h" and so on. The library needs nothing beyond the
# C++ standard library.
# The one-pass digests may start threads.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/digestTargets.cmake)
