# The 32-bit Linux programs: ctest builds them with the i686 cross compiler
# in a folder of their own (i686_build.cmake), then runs the end-to-end test
# programs a second time against them, every program started through
# qemu-i386 (user-mode emulation) with the target's C library below
# /usr/i686-linux-gnu. Those runs carry the test names with "i686." in front
# and the label i686; the in-process suites of the same test programs are not
# repeated. Without the cross compiler or qemu-user the tests report
# themselves skipped.
find_program(DIGEST_I686_LINUX_CXX i686-linux-gnu-g++)
find_program(DIGEST_QEMU_I386 qemu-i386)
set(DIGEST_I686_SYSROOT /usr/i686-linux-gnu)
if(DIGEST_I686_LINUX_CXX AND DIGEST_QEMU_I386 AND EXISTS ${DIGEST_I686_SYSROOT})
  set(i686_dir ${CMAKE_CURRENT_BINARY_DIR}/i686-linux)
  add_test(NAME i686.build
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBINARY=${i686_dir}
            -DCXX=${DIGEST_I686_LINUX_CXX} -DGENERATOR=${CMAKE_GENERATOR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/i686_build.cmake)
  set_tests_properties(i686.build PROPERTIES FIXTURES_SETUP i686_build LABELS i686)

  # The settings that point the test programs at the 32-bit build (see
  # tests/support/process.h). Each has an ENVIRONMENT keyword of its own:
  # gtest_discover_tests would take the items of one list for properties.
  set(i686_properties FIXTURES_REQUIRED i686_build LABELS i686
      ENVIRONMENT "DIGEST_TEST_PROGRAM_DIR=${i686_dir}/bin"
      ENVIRONMENT "DIGEST_TEST_EMULATOR=${DIGEST_QEMU_I386} -L ${DIGEST_I686_SYSROOT}")
  # The cases of `target` that TEST_FILTER selects, named as the native ones
  # with "i686." in front; further arguments are further properties.
  function(digest_i686_tests target prefix filter)
    gtest_discover_tests(${target} TEST_PREFIX "i686.${prefix}" TEST_FILTER "${filter}"
      TEST_LIST i686_${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${i686_properties} ${ARGN})
  endfunction()
  digest_i686_tests(multidigest_tests "" "Multidigest.*")
  digest_i686_tests(sigprint_tests sigprint. "*")
  digest_i686_tests(veritag_tests veritag. "Veritag.*:VeritagFiles.*")
  # digestsum is linked statically there (see digestsum/CMakeLists.txt), so
  # its cases that preload the fault-injection library stay native, as does
  # the in-process one.
  digest_i686_tests(digestsum_tests digestsum. "Digestsum.*:DigestsumOptions.*:DigestsumLists.*:-*Injected*:*InProcess*")
  digest_i686_tests(output_error_tests "" "*")
  digest_i686_tests(huge_file_tests huge. "*" LABELS huge TIMEOUT 900)
else()
  message(STATUS "32-bit Linux tests skipped: install the cross compiler and qemu-user with "
                 "apt-get install g++-i686-linux-gnu qemu-user")
  add_test(NAME i686.build
    COMMAND ${CMAKE_COMMAND} -E echo "32-bit Linux tests skipped: no i686-linux-gnu-g++ or qemu-i386")
  set_tests_properties(i686.build PROPERTIES SKIP_REGULAR_EXPRESSION "tests skipped" LABELS i686)
endif()
