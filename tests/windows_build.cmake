# Configures and builds the Windows programs in a build folder of their own
# with one of the mingw-w64 toolchain files; warnings fail the build. Run by
# ctest as
#   cmake -DSOURCE=<repo> -DBINARY=<folder> -DTOOLCHAIN=<file> -DGENERATOR=<name> -P windows_build.cmake
# One compile job at a time: ctest may run both builds side by side.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
          --toolchain ${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror
          -DDIGEST_BUILD_TESTS=OFF -DDIGEST_BUILD_BENCH=OFF -DDIGEST_SANITIZE=OFF
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target sigprint veritag digestsum -j 1
  COMMAND_ERROR_IS_FATAL ANY)
