# Configures and builds the fuzz targets with clang++ in a build folder of
# their own. Run by ctest as
#   cmake -DSOURCE=<repo>/fuzz -DBINARY=<folder> -DCOMPILER=<clang++> -DGENERATOR=<name> -P build.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${COMPILER}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j 2
  COMMAND_ERROR_IS_FATAL ANY)
