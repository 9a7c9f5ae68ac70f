# SPDX-License-Identifier: GPL-3.0-or-later
# Runs FUZZER for SECONDS over a fresh copy of the seeds (SEEDS: globs separated by "|"),
# with the DICTIONARY when one is given.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
string(REPLACE "|" ";" globs "${SEEDS}")
file(GLOB seeds ${globs})
file(COPY ${seeds} DESTINATION ${CORPUS})
list(LENGTH seeds count)
message(STATUS "Fuzzing for ${SECONDS} s from ${count} seeds")
set(options -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512
    -print_final_stats=1)
if(DICTIONARY)
    list(APPEND options -dict=${DICTIONARY})
endif()
execute_process(
    COMMAND ${FUZZER} ${options} ${CORPUS}
    WORKING_DIRECTORY ${CORPUS}/..
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The fuzzer found a fault (exit code ${result}); see the crash file above.")
endif()
