// Reads a PNG file back as a picture, to compare what was written with what was meant.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/video/picture.h"

namespace test_support {

// Any PNG as an 8-bit RGB picture (pixels 00RRGGBBh), or nothing when the file is not a
// readable PNG; `format`, if given, receives the file's own libpng format.
std::optional<pc::Picture> readPng(const std::filesystem::path& path, unsigned* format = nullptr);

}  // namespace test_support
