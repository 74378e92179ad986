#include "captured_frames.h"

#include <cstdio>

namespace test_support {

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

}  // namespace test_support
