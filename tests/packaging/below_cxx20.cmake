# Every installed public header, compiled as C++17, stops the compilation
# with the one message that the library needs C++20, before any error of
# the C++20 code behind it.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix ${WORK}/prefix)
file(GLOB public RELATIVE ${prefix}/include ${prefix}/include/digest/*.h)
list(LENGTH public count)
if(count LESS 10)
  message(FATAL_ERROR "public headers missing in ${prefix}/include/digest: ${public}")
endif()
foreach(header ${public})
  file(WRITE ${WORK}/cxx17.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${prefix}/include ${WORK}/cxx17.cpp
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0)
    message(FATAL_ERROR "${header} compiles as C++17")
  endif()
  string(REGEX MATCHALL "error:" errors "${err}")
  list(LENGTH errors count)
  if(NOT count EQUAL 1 OR NOT err MATCHES "the digest library needs C\\+\\+20 - compile with -std=c\\+\\+20 or later")
    message(FATAL_ERROR "${header} as C++17: not the one message that C++20 is needed:\n${err}")
  endif()
endforeach()
