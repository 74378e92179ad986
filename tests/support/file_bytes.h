// A whole file read into memory; empty when it cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);

}  // namespace test_support
