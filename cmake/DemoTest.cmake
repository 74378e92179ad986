# demo_add_test(NAME SOURCES src... LIBRARIES lib... [LABELS label...])
# Builds one GoogleTest executable and registers each of its tests with CTest. Tests run in
# the generated data folder, where the programs look for their module and pictures.
function(demo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    file(MAKE_DIRECTORY ${DEMO_DATA_DIR})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${DEMO_DATA_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "DEMO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;DEMO_DATA_DIR=${DEMO_DATA_DIR};DEMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
