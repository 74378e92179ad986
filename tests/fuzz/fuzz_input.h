// The fuzzer's input as a file, for readers that take a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz {

// Writes the input to the file `name` in a temporary folder of this process (made on the first
// call, removed at exit), replacing the last one, and returns the folder. Aborts when the file
// cannot be written: a fuzzer that reads no input would pass unseen.
const std::filesystem::path& writeInput(const char* name, const std::uint8_t* data,
                                        std::size_t size);

}  // namespace fuzz
