// Any file through the intro's raw reader: into one pixel, one row and the full screen the
// intro's pictures fill, so that short inputs reach whole pictures too. Each destination is
// exactly as large as its picture, so that a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "intro/frame_buffer.h"
#include "intro/image_loaders.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read from the current folder, as the programs read their files.
    const test_support::CurrentFolder here(fuzz::writeInput("picture.raw", data, size));
    for (const std::size_t count : {1, intro::kScreenWidth, intro::kScreenPixels}) {
        std::vector<intro::Pixel> picture(count);
        intro::loadRawImage("picture.raw", picture);
    }
    return 0;
}
