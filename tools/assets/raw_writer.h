// Headerless three-plane pictures: every red byte in row order, then every green, then every blue.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/raster.h"

namespace assets {

std::vector<std::uint8_t> encodeRawPlanes(const ColorPicture& picture);

}  // namespace assets
