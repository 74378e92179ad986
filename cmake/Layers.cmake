# The layers of the virtual PC reach their outside libraries only where they are wrapped: SDL2
# and libpng from platform/host, libopenmpt from platform/sound. Every other target of the
# programs finds, in front of the system's headers, a header of the same name that stops the
# compile with one line naming the layer; so a stray include fails the build rather than
# quietly breaking a habit. (Tests and benchmarks check the layers from outside and may reach
# the libraries themselves.)
set(DEMO_LAYER_GUARD_DIR ${CMAKE_CURRENT_LIST_DIR}/layer_guard)

# demo_layer(TARGET [REACHES sdl|png|openmpt...])
function(demo_layer target)
    cmake_parse_arguments(ARG "" "" "REACHES" ${ARGN})
    foreach(library sdl png openmpt)
        if(NOT library IN_LIST ARG_REACHES)
            target_include_directories(${target} BEFORE PRIVATE ${DEMO_LAYER_GUARD_DIR}/${library})
        endif()
    endforeach()
endfunction()
