# Configures and builds the 32-bit Linux programs in a build folder of their
# own with the i686 toolchain file, warnings failing the build, and compiles
# the fault-injection library that some end-to-end tests preload into them
# (the tests themselves are left out of that build). The four programs and
# the library land in <folder>/bin. Run by ctest as
#   cmake -DSOURCE=<repo> -DBINARY=<folder> -DCXX=<i686 compiler> -DGENERATOR=<name> -P i686_build.cmake
# One compile job at a time: ctest may run the Windows builds beside it.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
          --toolchain ${SOURCE}/cmake/i686-linux-gnu.cmake
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror
          -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${BINARY}/bin
          -DDIGEST_BUILD_TESTS=OFF -DDIGEST_BUILD_BENCH=OFF -DDIGEST_SANITIZE=OFF
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target multidigest sigprint veritag digestsum -j 1
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CXX} -shared -fPIC -O2 -Wall -Wextra -Werror
          -o ${BINARY}/bin/libfault_injection.so ${SOURCE}/tests/support/fault_injection.cpp -ldl
  COMMAND_ERROR_IS_FATAL ANY)
