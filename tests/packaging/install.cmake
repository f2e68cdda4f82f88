# cmake --install of the build tree into a fresh prefix: the programs run from
# bin/, the man pages are there, the library's files are in place. Leaves the
# prefix in WORK/prefix for the consumer tests.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
digest_run(out ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(expected ${LIBDIR}/libdigest.a ${LIBDIR}/pkgconfig/digest.pc
    ${LIBDIR}/cmake/digest/digestConfig.cmake ${LIBDIR}/cmake/digest/digestConfigVersion.cmake
    ${LIBDIR}/cmake/digest/digestTargets.cmake
    share/doc/multidigest/copyright share/doc/multidigest/changelog.gz
    share/doc/libdigest-dev/copyright share/doc/libdigest-dev/changelog.gz)
foreach(program ${PROGRAMS})
  list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
endforeach()
list(APPEND expected share/bash-completion/completions/digestsum)
if(SHARED)
  list(APPEND expected ${LIBDIR}/libdigest.so ${LIBDIR}/libdigest.so.1 ${LIBDIR}/libdigest.so.1.0.0
       share/doc/libdigest1/copyright share/doc/libdigest1/changelog.gz)
endif()
foreach(header ${HEADERS})
  list(APPEND expected include/digest/${header})
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# Only the public headers and the core headers they include: nothing of the
# engines, nothing that names an instruction set.
file(GLOB_RECURSE installed RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(file ${installed})
  string(REGEX REPLACE "^digest/" "" header "${file}")
  if(NOT header IN_LIST HEADERS)
    message(FATAL_ERROR "installed but not a public or core header: include/${file}")
  endif()
  file(READ ${prefix}/include/${file} text)
  if(text MATCHES "digest/engines/|intrin\\.h")
    message(FATAL_ERROR "include/${file} reaches into the engines")
  endif()
endforeach()

# Every public header compiles on its own, with the installed tree only.
file(GLOB public RELATIVE ${prefix}/include ${prefix}/include/digest/*.h)
foreach(header ${public})
  file(WRITE ${WORK}/alone.cpp "#include \"${header}\"\n")
  digest_run(out ${CXX} -std=c++20 -Wall -Wextra -Werror -fsyntax-only
             -I${prefix}/include ${WORK}/alone.cpp)
endforeach()

# The shared library: its SONAME carries the major version, and it exports
# the public interface only, nothing of the engines or the core.
if(SHARED)
  digest_run(dynamic readelf -d ${prefix}/${LIBDIR}/libdigest.so.1.0.0)
  digest_expect_match("${dynamic}" "\\(SONAME\\)[^\n]*\\[libdigest\\.so\\.1\\]" "SONAME")
  digest_run(symbols nm -D --defined-only --demangle ${prefix}/${LIBDIR}/libdigest.so.1.0.0)
  foreach(name "digest::FileMD5\\(" "digest::StringSHA2\\(" "digest::InitSHA3\\("
               "digest::TFileStream::TFileStream\\(" "typeinfo for digest::EFOpenError")
    digest_expect_match("${symbols}" "${name}" "exported symbols")
  endforeach()
  if(symbols MATCHES "(^|\n)[0-9a-f]+ [A-Za-z] (typeinfo for |typeinfo name for |vtable for )?digest::(engines|cpu|sponge|core|md|words)::[^\n]*")
    message(FATAL_ERROR "the shared library exports an internal symbol: ${CMAKE_MATCH_0}")
  endif()
endif()

# The installed programs on a file holding "abc".
file(WRITE ${WORK}/abc.txt "abc")
# (execute_process turns the CR LF line ends of multidigest into LF.)
digest_run(out ${prefix}/bin/multidigest ${WORK}/abc.txt)
digest_expect_match("${out}" "\nMD5            900150983CD24FB0D6963F7D28E17F72\n" "multidigest")
digest_run(out ${prefix}/bin/sigprint ${WORK}/abc.txt)
if(NOT out STREQUAL "a9993e364706816aba3e25717850c26c9cd0d89d  ${WORK}/abc.txt\n")
  message(FATAL_ERROR "sigprint printed: ${out}")
endif()
digest_run(out ${prefix}/bin/veritag ${WORK}/abc.txt)
if(NOT out STREQUAL "900150983cd24fb0d6963f7d28e17f72  ${WORK}/abc.txt\n")
  message(FATAL_ERROR "veritag printed: ${out}")
endif()

digest_run(out ${prefix}/bin/digestsum ${WORK}/abc.txt)
if(NOT out STREQUAL "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  ${WORK}/abc.txt\n")
  message(FATAL_ERROR "digestsum printed: ${out}")
endif()

# The man pages are the pages of the source tree, compressed.
foreach(program ${PROGRAMS})
  digest_run(page gzip -dc ${prefix}/share/man/man1/${program}.1.gz)
  file(READ ${SOURCE}/man/${program}.1 source)
  if(NOT page STREQUAL source)
    message(FATAL_ERROR "share/man/man1/${program}.1.gz differs from man/${program}.1")
  endif()
endforeach()
