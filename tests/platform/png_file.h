// Reads a PNG file back as a picture, to compare what was written with what was meant.
#pragma once

#include <filesystem>
#include <optional>

#include "picture.h"

namespace pc {

// Any PNG, converted to 8-bit RGB; `format`, if given, receives the file's own libpng format.
std::optional<Picture> readPng(const std::filesystem::path& path, unsigned* format = nullptr);

}  // namespace pc
