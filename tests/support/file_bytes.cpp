/*
 * Copies a file through stream iterators, in binary mode so that no byte is translated.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace test_support {

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
