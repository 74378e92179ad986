// Captured frames read back as the decoded screens they are.
#pragma once

#include <filesystem>
#include <optional>

#include "picture.h"

namespace intro::test_support {

// An 8-bit RGB picture (pixels 00RRGGBBh), or nothing when the file is not a readable PNG.
std::optional<pc::Picture> readPicture(const std::filesystem::path& path);

}  // namespace intro::test_support
