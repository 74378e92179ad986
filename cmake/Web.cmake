# The web build (emscripten, `emcmake cmake --preset web`). The same sources compile to
# WebAssembly with threads: each program's main runs on a thread of its own (PROXY_TO_PTHREAD),
# so its own loop may block as it does natively. Two kinds of executable come out of it:
#   node  the programs and the tests, run by node on the real file system (the tests' and the
#         captures' proof that the wasm build computes the same bits as the native one);
#   page  the programs for the browser, linked with the web host (platform/host/web).
# The libraries come from tools/web/build_deps.sh, built once into DEMO_WEB_DEPS.

set(DEMO_WEB_DEPS "$ENV{HOME}/.cache/varnok-tessel/web-deps"
    CACHE PATH "Prefix of the libraries built for WebAssembly by tools/web/build_deps.sh")
if(NOT EXISTS ${DEMO_WEB_DEPS}/.complete)
    message(FATAL_ERROR "No WebAssembly libraries in ${DEMO_WEB_DEPS}: run tools/web/build_deps.sh "
                        "${DEMO_WEB_DEPS} first (./demo web build does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${DEMO_WEB_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${DEMO_WEB_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# node 20's fetch cannot read the .wasm beside a program from the file system; its workers
# inherit these options.
find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_JS_EXECUTABLE} --no-experimental-fetch)

# libopenmpt reports a module it cannot read by an exception, which emscripten turns off by default.
add_compile_options(-pthread -fexceptions)
# Memory does not grow (growth with threads slows JavaScript's views of it, and the page keeps
# some): the programs need far less; the tests under node get more.
add_link_options(-pthread -fexceptions -sPROXY_TO_PTHREAD -sEXIT_RUNTIME -sINITIAL_MEMORY=256MB)
# libc++ 13 lacks a few C++20 pieces the sources use.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/platform/host/web/libcxx13_compat.h)

set(DEMO_WEB_NODE_PRE_JS ${PROJECT_SOURCE_DIR}/platform/host/web/node_environment.js)

# demo_node_executable(TARGET): runs under node on the real file system, with the caller's
# environment, as a native program would.
function(demo_node_executable target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node,worker -sNODERAWFS=1
                        -sINITIAL_MEMORY=512MB --pre-js=${DEMO_WEB_NODE_PRE_JS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${DEMO_WEB_NODE_PRE_JS})
endfunction()

# demo_node_launcher(PROGRAM): bin/PROGRAM, a script that starts PROGRAM.js under node, so that
# the scripts that run the native programs (tools/capture_digest.sh) run these the same way.
function(demo_node_launcher program)
    demo_node_executable(${program})
    set_target_properties(${program} PROPERTIES SUFFIX .js)
    string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/${program}
         CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${program}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
endfunction()

# demo_page_program(PROGRAM SOURCE LIBRARY): PROGRAM in the page's one executable (a multi-call
# build: the show downloads the code the three share once). Its own source is compiled with its
# main renamed to demoPageMain_PROGRAM, which the executable's main (page_main.cpp) calls when
# the page names PROGRAM: a file that includes the source's headers first (so that a `main` they
# declare, the intro's entry intro::main, keeps its name), then renames main() (a mention of
# the name alone, as in runProgram(intro::main), is no call and stays), then the source. Its
# arguments pass on (--version).
function(demo_page_program program source library)
    get_filename_component(source ${source} ABSOLUTE)
    file(STRINGS ${source} includes REGEX "^#include ")
    list(JOIN includes "\n" includes)
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${program}_page_entry.cpp)
    file(CONFIGURE OUTPUT ${entry} CONTENT "// ${program} in the page's executable (cmake/Web.cmake).
${includes}
#define main(...) demoPageMain_${program}(__VA_ARGS__)
#include \"${source}\"
")
    add_library(${program}_page_entry OBJECT ${entry})
    target_link_libraries(${program}_page_entry PUBLIC ${library} platform_host_web)
    demo_layer(${program}_page_entry)
    set_property(GLOBAL APPEND PROPERTY DEMO_PAGE_PROGRAMS ${program})
endfunction()

# GoogleTest from the sources Debian ships with libgtest-dev, built for WebAssembly.
function(demo_web_googletest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

# demo_page_executable(TARGET EXPORT_NAME): a browser program, made into a factory function of
# that name that the page calls with its canvas, keys and settings.
function(demo_page_executable target name)
    set(pre_js ${PROJECT_SOURCE_DIR}/platform/host/web/page_environment.js)
    target_link_options(${target} PRIVATE -sENVIRONMENT=web,worker -sMODULARIZE
                        -sEXPORT_NAME=${name} -sFORCE_FILESYSTEM --pre-js=${pre_js}
                        "-sEXPORTED_RUNTIME_METHODS=['ENV','FS']" -sMINIFY_HTML=0)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre_js})
endfunction()

# demo_page_site(): the site, self-contained in web/ (what a static host serves): the page, the
# one executable of the programs the page's demo_page_program() calls named, the data, and
# beside each file its .gz and .br for the hosts that serve precompressed files. Target
# demo_site builds it and nothing else.
function(demo_page_site)
    set(site ${CMAKE_BINARY_DIR}/web)
    get_property(programs GLOBAL PROPERTY DEMO_PAGE_PROGRAMS)
    set(table_source "// The programs of the page's executable, listed by cmake/Web.cmake.\n")
    string(APPEND table_source "#include \"platform/host/web/page_programs.h\"\n\n")
    set(entries)
    foreach(program ${programs})
        string(APPEND table_source "int demoPageMain_${program}(int, char**);\n")
        list(APPEND entries "{\"${program}\", demoPageMain_${program}}")
    endforeach()
    list(JOIN entries ",\n    " entries)
    string(APPEND table_source "\nnamespace pc {\n\nconst PageProgram kPagePrograms[] = {\n"
                               "    ${entries}};\nconst std::span<const PageProgram> "
                               "pagePrograms{kPagePrograms};\n\n}  // namespace pc\n")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/page_program_table.cpp CONTENT "${table_source}")

    add_executable(page_programs ${PROJECT_SOURCE_DIR}/platform/host/web/page_main.cpp
                                 ${CMAKE_BINARY_DIR}/page_program_table.cpp)
    target_link_libraries(page_programs PRIVATE platform_host_web)
    foreach(program ${programs})
        target_link_libraries(page_programs PRIVATE ${program}_page_entry)
    endforeach()
    demo_layer(page_programs)
    set_target_properties(page_programs PROPERTIES OUTPUT_NAME programs
                          RUNTIME_OUTPUT_DIRECTORY ${site})
    demo_page_executable(page_programs programs)

    # The page's own files; index.html shows the release's version.
    file(GLOB page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/host/web/page/*)
    set(site_files)
    foreach(file ${page_files})
        get_filename_component(name ${file} NAME)
        if(name STREQUAL "index.html")
            configure_file(${file} ${site}/${name} @ONLY)
        else()
            configure_file(${file} ${site}/${name} COPYONLY)
        endif()
        list(APPEND site_files ${site}/${name})
    endforeach()
    get_directory_property(asset_files DIRECTORY ${PROJECT_SOURCE_DIR}/tools/assets
                           DEFINITION asset_files)
    foreach(file ${asset_files})
        add_custom_command(OUTPUT ${site}/data/${file}
                           COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_DATA_DIR}/${file}
                                   ${site}/data/${file}
                           DEPENDS ${DEMO_DATA_DIR}/${file})
        list(APPEND site_files ${site}/data/${file})
    endforeach()
    set(program_files)
    foreach(suffix .js .wasm .worker.js)
        list(APPEND program_files ${site}/programs${suffix})
    endforeach()

    find_program(DEMO_BROTLI brotli REQUIRED)
    find_program(DEMO_GZIP gzip REQUIRED)
    set(compressed)
    foreach(file ${site_files} ${program_files})
        set(made_by ${file})
        if(file IN_LIST program_files)
            set(made_by page_programs)
        endif()
        add_custom_command(OUTPUT ${file}.gz ${file}.br
                           COMMAND ${DEMO_GZIP} -9 -n -k -f ${file}
                           COMMAND ${DEMO_BROTLI} -q 11 -f -o ${file}.br ${file}
                           DEPENDS ${made_by} VERBATIM)
        list(APPEND compressed ${file}.gz ${file}.br)
    endforeach()
    add_custom_target(demo_site ALL DEPENDS page_programs ${site_files} ${compressed})
endfunction()
