# Runs the fuzzer for SECONDS over a fresh copy of the seeds: the examples, the test
# fixtures and the seeds kept in fuzz/seeds.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
file(GLOB seeds
    ${SOURCE_DIR}/examples/*._xmat
    ${SOURCE_DIR}/tests/material/data/*._xmat
    ${SOURCE_DIR}/fuzz/seeds/*)
file(COPY ${seeds} DESTINATION ${CORPUS})
list(LENGTH seeds count)
message(STATUS "Fuzzing for ${SECONDS} s from ${count} seeds")
execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
        -malloc_limit_mb=512 -print_final_stats=1 ${CORPUS}
    WORKING_DIRECTORY ${CORPUS}/..
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The fuzzer found a fault (exit code ${result}); see the crash file above.")
endif()
