# SPDX-License-Identifier: GPL-3.0-or-later
# glazewright_add_test(NAME <name> SOURCES <files...> LIBRARIES <targets...>)
# One QtTest program per area, run headless through CTest.
function(glazewright_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBRARIES})
    target_compile_definitions(${T_NAME} PRIVATE
        GLAZEWRIGHT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        GLAZEWRIGHT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
        TIMEOUT 600)
endfunction()
