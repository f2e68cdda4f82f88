# cmake --install of the build tree into a fresh prefix: the programs run from
# bin/, the man pages are there, the library's files are in place. Leaves the
# prefix in WORK/prefix for the consumer tests.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
digest_run(out ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

file(GLOB headers RELATIVE ${SOURCE} ${SOURCE}/digest/*.h)
set(expected bin/multidigest bin/sigprint bin/veritag
    share/man/man1/multidigest.1.gz share/man/man1/sigprint.1.gz share/man/man1/veritag.1.gz
    lib/libdigest.a lib/pkgconfig/digest.pc
    lib/cmake/digest/digestConfig.cmake lib/cmake/digest/digestConfigVersion.cmake
    lib/cmake/digest/digestTargets.cmake)
foreach(header ${headers})
  list(APPEND expected include/${header})
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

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

# The man pages are the pages of the source tree, compressed.
foreach(program multidigest sigprint veritag)
  digest_run(page gzip -dc ${prefix}/share/man/man1/${program}.1.gz)
  file(READ ${SOURCE}/man/${program}.1 source)
  if(NOT page STREQUAL source)
    message(FATAL_ERROR "share/man/man1/${program}.1.gz differs from man/${program}.1")
  endif()
endforeach()
