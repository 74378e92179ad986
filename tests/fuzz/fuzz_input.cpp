/*
 * Keeps one static folder for the process and rewrites the named file there on each call, which
 * needs no clean-up between inputs.
 */
#include "tests/fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace fuzz {

const std::filesystem::path& writeInput(const char* name, const std::uint8_t* data,
                                        std::size_t size) {
    static const test_support::TempFolder folder;
    const std::filesystem::path path = folder.file(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
    // Closing comes before the test of written, so a failed flush aborts too.
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::perror(path.c_str());
        std::abort();
    }
    return folder.path();
}

}  // namespace fuzz
