# cpack -G DEB on the build tree: the package of the programs, the -dev
# package of the library and, from a shared build, the package of the shared
# library, checked with dpkg-deb --info and --contents and, when it is
# installed, with Debian's own checker lintian; the library packages,
# unpacked into a folder, serve the consumer project. Also needs
# -DCPACK=<cpack> -DDPKG_DEB=<dpkg-deb> -DLINTIAN=<lintian, or empty>.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
if(NOT DPKG_DEB)
  message("dpkg-deb not found: Debian package test skipped")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
digest_run(out ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
digest_run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)

# Checks the control fields and the doc files of `deb`, unpacks it into the
# folder `unpacked` and returns its list of contents, one
# "<mode> <owner> <path>" per line.
function(check_package deb package section summary out_var)
  if(NOT EXISTS ${deb})
    file(GLOB made ${WORK}/*.deb)
    message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
  endif()
  digest_run(info ${DPKG_DEB} --info ${deb})
  foreach(field "Package: ${package}" "Version: 1.0.0" "Architecture: ${arch}" "Section: ${section}"
                "Maintainer: the multidigest authors <digest-suite@example.org>")
    digest_expect_match("${info}" "\n ${field}\n" "${package}")
  endforeach()
  digest_expect_match("${info}" "\n Description: ${summary}\n  [^\n]+" "${package} description")
  string(REGEX MATCHALL "${summary}" summaries "${info}")
  list(LENGTH summaries count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${package}: the summary is repeated in the description:\n${info}")
  endif()
  digest_run(contents ${DPKG_DEB} --contents ${deb})
  # Keep mode, owner and path of each entry.
  string(REGEX REPLACE "([^ \n]+) ([^ \n]+) +[0-9]+ [0-9-]+ [0-9:]+ ([^\n]+)" "\\1 \\2 \\3" contents "${contents}")
  # Every package carries the copyright file and the changelog, whose latest
  # entry is this version.
  foreach(file copyright changelog.gz)
    digest_expect_match("${contents}" "\n-rw-r--r-- root/root \\./usr/share/doc/${package}/${file}\n"
                        "${package} contents")
  endforeach()
  set(unpacked ${WORK}/unpacked/${package})
  file(MAKE_DIRECTORY ${unpacked})
  digest_run(out ${DPKG_DEB} -x ${deb} ${unpacked})
  digest_run(changelog gzip -dc ${unpacked}/usr/share/doc/${package}/changelog.gz)
  digest_expect_match("${changelog}" "^multidigest \\(1\\.0\\.0\\) " "${package} changelog")
  set(${out_var} "${contents}" PARENT_SCOPE)
  set(info "${info}" PARENT_SCOPE)
  set(unpacked ${unpacked} PARENT_SCOPE)
endfunction()

# lintian on `deb`: no error, and no warning that the package does not
# override with its reason (usr/share/lintian/overrides/<package>).
function(check_lintian deb)
  if(NOT LINTIAN)
    message("lintian not found: ${deb} not checked by lintian (apt-get install lintian)")
    return()
  endif()
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${deb}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian ${deb} (status ${status}):\n${out}${err}")
  endif()
endfunction()

set(programs_deb ${WORK}/multidigest_1.0.0_${arch}.deb)
check_package(${programs_deb} multidigest utils "message digests of files: MD5, SHA-1, SHA-2, SHA-3" contents)
# The programs need the C library and the C++ runtime, and in a shared build
# the shared library.
digest_expect_match("${info}" "\n Depends: [^\n]*libc6[^\n]*libstdc\\+\\+6" "multidigest Depends")
if(SHARED)
  digest_expect_match("${info}" "\n Depends: [^\n]*libdigest1 \\(= 1\\.0\\.0\\)" "multidigest Depends")
endif()
foreach(program ${PROGRAMS})
  digest_expect_match("${contents}" "(^|\n)-rwxr-xr-x root/root \\./usr/bin/${program}\n" "multidigest contents")
  digest_expect_match("${contents}" "\n-rw-r--r-- root/root \\./usr/share/man/man1/${program}\\.1\\.gz\n"
                      "multidigest contents")
endforeach()
digest_expect_match("${contents}" "\n-rw-r--r-- root/root \\./usr/share/bash-completion/completions/digestsum\n"
                    "multidigest contents")
if(contents MATCHES "/include/|\\.a\n|cmake|pkgconfig")
  message(FATAL_ERROR "the library's files are in the programs' package:\n${contents}")
endif()
# Stripped of symbols, as Debian ships programs.
foreach(program ${PROGRAMS})
  digest_run(symbols readelf --syms ${unpacked}/usr/bin/${program})
  if(symbols MATCHES "'\\.symtab'")
    message(FATAL_ERROR "usr/bin/${program} is not stripped")
  endif()
endforeach()
check_lintian(${programs_deb})

set(dev_deb ${WORK}/libdigest-dev_1.0.0_${arch}.deb)
check_package(${dev_deb} libdigest-dev libdevel "digest library of the multidigest suite: development files"
              contents)
list(TRANSFORM HEADERS PREPEND include/digest/ OUTPUT_VARIABLE headers)
foreach(file ${LIBDIR}/libdigest.a ${LIBDIR}/pkgconfig/digest.pc ${LIBDIR}/cmake/digest/digestConfig.cmake
             ${LIBDIR}/cmake/digest/digestTargets.cmake ${headers})
  string(REPLACE "." "\\." pattern "${file}")
  digest_expect_match("${contents}" "\n-rw-r--r-- root/root \\./usr/${pattern}\n" "libdigest-dev contents")
endforeach()
if(contents MATCHES "/bin/|/man/|/libdigest\\.so\\.1")
  message(FATAL_ERROR "the programs or the shared library are in the -dev package:\n${contents}")
endif()
check_lintian(${dev_deb})
string(REPLACE "." "\\." libdir "./usr/${LIBDIR}")
if(SHARED)
  digest_expect_match("${contents}" "\nlrwxrwxrwx root/root ${libdir}/libdigest\\.so -> libdigest\\.so\\.1\n"
                      "libdigest-dev link")
  digest_expect_match("${info}" "\n Depends: libdigest1 \\(= 1\\.0\\.0\\)\n" "libdigest-dev Depends")

  set(library_deb ${WORK}/libdigest1_1.0.0_${arch}.deb)
  check_package(${library_deb} libdigest1 libs "digest library of the multidigest suite: shared library" contents)
  digest_expect_match("${contents}" "\n-rw-r--r-- root/root ${libdir}/libdigest\\.so\\.1\\.0\\.0\n"
                      "libdigest1 contents")
  digest_expect_match("${contents}" "\nlrwxrwxrwx root/root ${libdir}/libdigest\\.so\\.1 -> libdigest\\.so\\.1\\.0\\.0\n"
                      "libdigest1 contents")
  if(contents MATCHES "/include/|\\.a\n|cmake|pkgconfig|/bin/")
    message(FATAL_ERROR "more than the shared library in libdigest1:\n${contents}")
  endif()
  # The shlibs file names the package for programs linked against the
  # library, and dpkg runs ldconfig through its trigger: no maintainer script.
  digest_run(shlibs ${DPKG_DEB} --info ${library_deb} shlibs)
  if(NOT shlibs STREQUAL "libdigest 1 libdigest1 (>= 1.0.0)\n")
    message(FATAL_ERROR "libdigest1 shlibs:\n${shlibs}")
  endif()
  digest_run(triggers ${DPKG_DEB} --info ${library_deb} triggers)
  if(NOT triggers STREQUAL "activate-noawait ldconfig\n")
    message(FATAL_ERROR "libdigest1 triggers:\n${triggers}")
  endif()
  if(info MATCHES "postinst|postrm|preinst|prerm")
    message(FATAL_ERROR "libdigest1 has maintainer scripts:\n${info}")
  endif()
  digest_run(symbols readelf --syms ${unpacked}/usr/${LIBDIR}/libdigest.so.1.0.0)
  if(symbols MATCHES "'\\.symtab'")
    message(FATAL_ERROR "usr/${LIBDIR}/libdigest.so.1.0.0 is not stripped")
  endif()
  check_lintian(${library_deb})
  digest_run(out ${DPKG_DEB} -x ${library_deb} ${WORK}/dev-root)
endif()

# The library packages unpacked anywhere are a working install tree.
digest_run(out ${DPKG_DEB} -x ${dev_deb} ${WORK}/dev-root)
digest_check_cmake_consumer(${WORK}/dev-root/usr ${WORK}/dev-consumer)
