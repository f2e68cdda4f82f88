# A project of its own finds the installed library with find_package(digest),
# links digest::digest, and its program prints the right digests.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
digest_check_cmake_consumer(${WORK}/prefix ${WORK}/cmake-consumer)
