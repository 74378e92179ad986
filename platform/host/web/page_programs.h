// The programs of the page's one executable, by the name the page runs each under.
#pragma once

#include <span>
#include <string_view>

namespace pc {

struct PageProgram {
    std::string_view name;
    int (*main)(int argc, char** argv) = nullptr;
};

// Written by the build (cmake/Web.cmake), one entry per program.
extern const std::span<const PageProgram> pagePrograms;

}  // namespace pc
