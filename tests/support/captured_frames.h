// The frames a capture folder holds: frame-000000.png, frame-000001.png and on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace test_support {

std::filesystem::path framePath(const std::filesystem::path& capture, int index);
// How many frames there are from frame 0 on, without a gap.
int frameCount(const std::filesystem::path& capture);
// Whether every file of the folder named frame-*.png reads back as a whole PNG and they are
// numbered from 0 without a gap.
testing::AssertionResult framesAreComplete(const std::filesystem::path& capture);

}  // namespace test_support
