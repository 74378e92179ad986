// The fuzzer's input as a file, for readers that take a file name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Writes the input to the file `name` in the current folder, replacing the last one. On the first
// call the current folder becomes a fresh temporary folder of this process, removed at exit.
// Aborts when the file cannot be written: a fuzzer that reads no input would pass unseen.
void writeInput(const char* name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
