// Any file through the intro's PCX reader, into each size of picture the intro reads: a title
// word (320 x 80), the banner (640 x 80) and the full screen. Each destination is exactly as
// large as its picture, so that a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "intro/frame_buffer.h"
#include "intro/image_loaders.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read from the current folder, as the programs read their files.
    const test_support::CurrentFolder here(fuzz::writeInput("picture.pcx", data, size));
    for (const std::size_t count : {320 * 80, 640 * 80, intro::kScreenPixels}) {
        std::vector<std::uint8_t> picture(count);
        intro::loadPcxImage("picture.pcx", picture);
    }
    return 0;
}
