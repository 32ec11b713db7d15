# Replays a fuzz target's checked-in corpus, then fuzzes it for a fixed number of runs from a
# fixed seed. New inputs go to a scratch folder, never into the checked-in corpus; a failing input
# is left in WORK.
#   cmake -DFUZZER=<binary> -DCORPUS=<folder> -DWORK=<folder> -DRUNS=<count> -P RunFuzzer.cmake
file(REMOVE_RECURSE "${WORK}/new")
file(MAKE_DIRECTORY "${WORK}/new")
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -timeout=10 -print_final_stats=1
          "-artifact_prefix=${WORK}/" "${WORK}/new" "${CORPUS}"
  RESULT_VARIABLE Result)
if(NOT Result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${Result}); its input is in ${WORK}")
endif()
