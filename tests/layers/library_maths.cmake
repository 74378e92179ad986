cmake_minimum_required(VERSION 3.25)
# The programs call no function of the platform's maths library whose last bit may differ from
# one library (or one processor's variant of it) to another: the powers, logarithms and angles
# they need are numeric/'s own, correctly rounded or the same on every platform. Square roots
# are exact everywhere and stay. Prints each call found, and fails if there is one.
set(folders raytracer platform music display scenes intro)
set(functions "sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot")
set(call "(^|[^A-Za-z0-9_.>])(std::)?(${functions})[fl]?[ \t]*\\(")

set(calls "")
foreach(folder ${folders})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${call}")
        foreach(line ${lines})
            string(STRIP "${line}" line)
            if(NOT line MATCHES "^//")
                list(APPEND calls "${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(calls)
    list(JOIN calls "\n" shown)
    message(FATAL_ERROR "the maths library called where numeric/ has its own:\n${shown}")
endif()
