#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

#include "temp_folder.h"

namespace fuzz {

void writeInput(const char* name, const std::uint8_t* data, std::size_t size) {
    static const test_support::TempFolder folder;
    static const test_support::CurrentFolder here(folder.path());
    std::FILE* file = std::fopen(name, "wb");
    const bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::perror(name);
        std::abort();
    }
}

}  // namespace fuzz
