# Sanitizers for the test builds.
#
# DEMO_SANITIZE (address and undefined behaviour) and DEMO_THREAD_SANITIZE (data races: the kit
# runs its device, pacing and tick threads beside the program's) instrument everything built
# here, tests and programs alike; any finding ends the process with an error, so that a test that
# merely logs one still fails. The two cannot be combined.
# DEMO_FUZZ (clang only) adds the libFuzzer targets of tests/fuzz, which also give the code they
# reach the coverage counters that guide them.
option(DEMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DEMO_THREAD_SANITIZE "Build with ThreadSanitizer" OFF)
option(DEMO_FUZZ "Build the libFuzzer targets in tests/fuzz (clang only)" OFF)

if(DEMO_SANITIZE AND DEMO_THREAD_SANITIZE)
    message(FATAL_ERROR "DEMO_SANITIZE and DEMO_THREAD_SANITIZE cannot be combined")
endif()

if(DEMO_SANITIZE)
    set(sanitize_options -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
    add_compile_options(${sanitize_options})
    add_link_options(${sanitize_options})
endif()

if(DEMO_THREAD_SANITIZE)
    set(thread_sanitize_options -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${thread_sanitize_options})
    add_link_options(${thread_sanitize_options})
endif()

if(DEMO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DEMO_FUZZ needs clang: libFuzzer is part of clang's runtime")
    endif()
endif()
