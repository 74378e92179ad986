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

# demo_page_program(PROGRAM SOURCE LIBRARY): web/PROGRAM.js, the program for the page, with the
# web host in place of the native one.
function(demo_page_program program source library)
    add_executable(${program}_page ${source})
    target_link_libraries(${program}_page PRIVATE ${library} platform_host_web)
    demo_layer(${program}_page)
    set_target_properties(${program}_page PROPERTIES OUTPUT_NAME ${program}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web)
    demo_page_executable(${program}_page ${program})
    add_dependencies(${program}_page demo_page demo_page_data)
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

# demo_page_data(): the module and the pictures in web/data/, where the page reads them.
function(demo_page_data)
    get_directory_property(asset_files DIRECTORY ${PROJECT_SOURCE_DIR}/tools/assets
                           DEFINITION asset_files)
    set(outputs)
    foreach(file ${asset_files})
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web/data/${file}
                           COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_DATA_DIR}/${file}
                                   ${CMAKE_BINARY_DIR}/web/data/${file}
                           DEPENDS ${DEMO_DATA_DIR}/${file})
        list(APPEND outputs ${CMAKE_BINARY_DIR}/web/data/${file})
    endforeach()
    add_custom_target(demo_page_data ALL DEPENDS ${outputs})
endfunction()
