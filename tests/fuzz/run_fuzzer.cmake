# One bounded fuzz run: cmake -DFUZZER=program -DSEEDS=folder -DWORK=folder -DSECONDS=n -DSEED=n
# -P run_fuzzer.cmake. The committed seeds are only read; the inputs found, the temporary files
# and any crashing input go to WORK, made afresh. A crash, leak or time-out fails the run. The
# target's own stderr is closed (libFuzzer and the sanitizers keep theirs): a module refused is
# one line of the kit's, and a run refuses thousands.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts ${WORK}/tmp)
set(ENV{TMPDIR} ${WORK}/tmp)
execute_process(
    COMMAND ${FUZZER} -seed=${SEED} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 -close_fd_mask=2 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); its input is kept in ${WORK}/artifacts")
endif()
