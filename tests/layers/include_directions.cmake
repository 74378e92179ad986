cmake_minimum_required(VERSION 3.25)
# Every include of the project's own headers points down the targets' order: numeric <-
# raytracer; video <- machine <- sound <- host; music above the sound kit; display, scenes and
# intro above what they link. A program reaches the host only from its main (the program
# runner), the sound kit only through music/, and the kit's private/ headers never; the asset
# generator stands alone. Prints each include that runs the other way, and fails if there is one.
set(reaches_numeric "")
set(reaches_raytracer "numeric")
set(reaches_platform/video "")
set(reaches_platform/machine "platform/video")
set(reaches_platform/sound "platform/video;platform/machine")
set(reaches_platform/host "platform/video;platform/machine;platform/sound")
set(reaches_music "platform/machine;platform/sound")
set(reaches_display "numeric;platform/video;platform/machine")
set(reaches_scenes "numeric;raytracer;platform/video;platform/machine;music;display")
set(reaches_intro "numeric;platform/video;platform/machine;music")
set(reaches_tools/assets "")
set(folders numeric raytracer platform/video platform/machine platform/sound platform/host music
            display scenes intro tools/assets)
set(program_mains intro/varnok.cpp scenes/tessel0.cpp scenes/tessel4.cpp)

set(violations "")
foreach(folder ${folders})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source ${sources})
        set(reach "${folder};${reaches_${folder}}")
        if(source IN_LIST program_mains)
            list(APPEND reach "platform/host")
        endif()
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"")
        foreach(line ${includes})
            # The folder an include names: platform/ and tools/ have one more level.
            if(NOT line MATCHES "^#include \"((platform|tools)/[a-z_]+|[a-z_]+)/([^\"]*)\"")
                continue()
            endif()
            set(target "${CMAKE_MATCH_1}")
            set(rest "${CMAKE_MATCH_3}")
            if(NOT target IN_LIST folders)
                continue()
            endif()
            if(NOT target IN_LIST reach OR
               (rest MATCHES "^private/" AND NOT folder STREQUAL "platform/sound"))
                list(APPEND violations "${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes against the layers' direction:\n  ${text}")
endif()
message(STATUS "every include points down the layers")
