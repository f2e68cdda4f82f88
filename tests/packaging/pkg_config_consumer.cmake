# The consumer program compiled by hand with the flags that pkg-config gives
# for the installed digest.pc, and run. Also needs -DPKG_CONFIG=<program>.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
if(NOT PKG_CONFIG)
  message("pkg-config not found: pkg-config consumer test skipped (apt-get install pkgconf)")
  return()
endif()

# Only the installed tree is searched, never the system's folders.
set(ENV{PKG_CONFIG_LIBDIR} ${WORK}/prefix/${LIBDIR}/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
digest_run(version ${PKG_CONFIG} --modversion digest)
if(NOT version STREQUAL "1.0.0\n")
  message(FATAL_ERROR "pkg-config --modversion digest: ${version}")
endif()
digest_run(cflags ${PKG_CONFIG} --cflags digest)
digest_run(libs ${PKG_CONFIG} --libs digest)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")

set(work ${WORK}/pkg-config-consumer)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# A shared library is found at run time through the program's RUNPATH.
set(runpath)
if(SHARED)
  set(runpath -Wl,-rpath,${WORK}/prefix/${LIBDIR})
endif()
# The flags from pkg-config alone ask for C++20, which the headers need.
digest_run(out ${CXX} ${cflags} ${SOURCE}/tests/packaging/consumer/main.cpp ${libs} ${runpath}
           -o ${work}/consumer)
digest_check_consumer(${work}/consumer)
