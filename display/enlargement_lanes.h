// The bilinear enlargement eight destination pixels at a time (AVX2). Its table entries are not
// looked up but worked out again from the floats the table was built from: a pixel's four
// neighbours always take the four entries of one quadruple, T[i][j], T[i][15 - j], T[15 - i][j]
// and T[15 - i][15 - j] with i, j below 8, which are l, m - l, o - l and k - m - o + l of that
// quadruple's roundings l, m and o of k, the value clamped to 1..254 by the end patch. The same
// single-precision products and the same conversion give the same bytes as the lookups.
#pragma once

#include <cstdint>

#include "display/enlargement.h"

namespace display {

// upscaleFrame's pixels, or false with nothing written where the lanes do not serve: a processor
// without AVX2, a rounding mode other than to nearest, a destination under 8 or over 640 pixels
// wide, a source over 320 pixels wide, or columns too far apart for one lane block.
bool upscaleFrameLanes(ImageView source, std::uint8_t* destination, Rectangle area);

}  // namespace display
