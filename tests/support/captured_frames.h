// The frames a capture folder holds: frame-000000.png, frame-000001.png and on.
#pragma once

#include <filesystem>

namespace test_support {

std::filesystem::path framePath(const std::filesystem::path& capture, int index);
// How many frames there are from frame 0 on, without a gap.
int frameCount(const std::filesystem::path& capture);

}  // namespace test_support
