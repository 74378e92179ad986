/*
 * Names the numbered pictures of a capture folder and checks that the sequence is whole. The check
 * counts the frames in two ways, by listing the folder and by probing names from 0 upwards, and
 * compares the results.
 */
#include "tests/support/captured_frames.h"

#include <cstdio>
#include <string>

#include "tests/support/png_file.h"

namespace test_support {

// Index 7 gives frame-000007.png; the zero padding is part of the name that frameCount looks for.
std::filesystem::path framePath(const std::filesystem::path& capture, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", index);
    return capture / name;
}

int frameCount(const std::filesystem::path& capture) {
    int count = 0;
    while (std::filesystem::exists(framePath(capture, count))) {
        ++count;
    }
    return count;
}

testing::AssertionResult framesAreComplete(const std::filesystem::path& capture) {
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(capture)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("frame-") || !name.ends_with(".png")) {
            continue;
        }
        ++frames;
        if (!readPng(entry.path())) {
            return testing::AssertionFailure() << name << " is not a whole PNG";
        }
    }
    // With frames 0, 1 and 3 the listing finds 3 but the probing stops at 2, which reveals the
    // gap. A folder without frames passes with 0.
    if (frameCount(capture) != frames) {
        return testing::AssertionFailure()
               << frames << " frames, but only " << frameCount(capture) << " numbered from 0 on";
    }
    return testing::AssertionSuccess() << frames << " frames";
}

}  // namespace test_support
