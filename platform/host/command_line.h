// What a program answers from its command line before anything of the virtual PC is built. As
// designed the programs take no arguments and ignore any they are given; the one exception is
// --version alone, which prints the release and ends.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

// The status to end with at once (after "NAME VERSION" on stdout for --version), or nothing
// when the program is to run.
std::optional<int> answerCommandLine(std::string_view program, int argc, char** argv);

}  // namespace pc
