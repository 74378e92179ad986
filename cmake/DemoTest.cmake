# demo_add_test(NAME SOURCES src... LIBRARIES lib... [LABELS label...])
# Builds one GoogleTest executable and registers each of its tests with CTest. Tests run in
# the generated data folder, where the programs look for their module and pictures; the
# environment variable DEMO_BIN_DIR names the folder of the built programs, and the macros
# DEMO_DATA_DIR and DEMO_SOURCE_DIR name the data folder and the source tree.
function(demo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE DEMO_DATA_DIR="${DEMO_DATA_DIR}"
                                               DEMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(EMSCRIPTEN)
        demo_node_executable(${name})
    endif()
    file(MAKE_DIRECTORY ${DEMO_DATA_DIR})
    # One variable only: gtest_discover_tests cannot pass a list of them.
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${DEMO_DATA_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "DEMO_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
