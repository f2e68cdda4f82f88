cmake_minimum_required(VERSION 3.25)

# Helpers of the packaging tests, which ctest runs as cmake -P scripts with
#   -DBUILD=<build tree> -DSOURCE=<repo> -DWORK=<scratch folder>
#   -DGENERATOR=<generator> -DCXX=<C++ compiler> -DSHARED=<a shared build>
#   -DHEADERS=<the installed headers below include/digest/, separated by commas>
#   -DPROGRAMS=<the installed programs, separated by commas>
#   -DLIBDIR=<the library folder below the prefix: lib, or lib/<multiarch tuple>>
# and what each test needs beyond these.
string(REPLACE "," ";" HEADERS "${HEADERS}")
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

# Runs a command and puts its standard output into `out_var`; a failure ends
# the test with the command and everything it printed.
function(digest_run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(digest_expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: no match for '${regex}' in:\n${text}")
  endif()
endfunction()

# Runs a consumer program on a file holding "abc" and checks its digests
# against the published values for "abc" (RFC 1321, FIPS 180-4, FIPS 202).
function(digest_check_consumer program)
  get_filename_component(dir ${program} DIRECTORY)
  file(WRITE ${dir}/abc.txt "abc")
  digest_run(out ${program} ${dir}/abc.txt)
  set(expected
    "MD5 900150983CD24FB0D6963F7D28E17F72\n"
    "SHA256 BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"
    "SHA3_256 3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532\n"
    "SHA1 A9993E364706816ABA3E25717850C26C9CD0D89D\n")
  string(JOIN "" expected ${expected})
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${out}\nexpected:\n${expected}")
  endif()
endfunction()

# Builds the consumer project with find_package(digest) against the install
# tree `prefix`, in `work`, and checks that the package came from there and
# that the program prints the right digests.
function(digest_check_cmake_consumer prefix work)
  file(REMOVE_RECURSE ${work})
  digest_run(out ${CMAKE_COMMAND} -S ${SOURCE}/tests/packaging/consumer -B ${work} -G ${GENERATOR}
             -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
             -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  file(REAL_PATH ${prefix} real_prefix)
  digest_expect_match("${out}" "digest package: ${real_prefix}/[^\n]*/cmake/digest\n"
                      "find_package(digest) outside ${prefix}")
  digest_run(out ${CMAKE_COMMAND} --build ${work})
  digest_check_consumer(${work}/consumer)
endfunction()
