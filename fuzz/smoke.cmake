# A short run of one fuzz target, for the test suite: a bounded number of
# inputs mutated from the starting corpus. New inputs go to a folder in the
# build tree, never into the repository's corpus; so do crash reports. Run by
# ctest as
#   cmake -DFUZZER=<program> -DCORPUS=<starting corpus> -DWORK=<folder> -DRUNS=<n> -P smoke.cmake
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -max_len=8192 -artifact_prefix=${WORK}/ ${WORK}/corpus ${CORPUS}
  COMMAND_ERROR_IS_FATAL ANY)
