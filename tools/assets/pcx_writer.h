// PCX files of one 8-bit plane with a grey palette (index v shows as the grey v), run-length
// encoded row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/raster.h"

namespace assets {

constexpr std::size_t kPcxHeaderSize = 128;

// The picture's width must be even: a PCX row holds an even number of bytes.
std::vector<std::uint8_t> encodePcx(const GreyPicture& picture);

}  // namespace assets
