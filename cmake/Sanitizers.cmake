# Address and undefined-behaviour sanitizers for the test build.
#
# DEMO_SANITIZE instruments everything built here, tests and programs alike; any finding ends
# the process with an error, so that a test that merely logs one still fails.
# DEMO_FUZZ (clang only) adds the libFuzzer targets of tests/fuzz and the coverage
# instrumentation they are guided by.
option(DEMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DEMO_FUZZ "Build the libFuzzer targets in tests/fuzz (clang only)" OFF)

if(DEMO_SANITIZE)
    set(sanitize_options -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
    add_compile_options(${sanitize_options})
    add_link_options(${sanitize_options})
endif()

if(DEMO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DEMO_FUZZ needs clang: libFuzzer is part of clang's runtime")
    endif()
    # Coverage counters in every library, so that inputs reaching new code of ours are kept;
    # the fuzz targets alone link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
