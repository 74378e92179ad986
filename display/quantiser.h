// The lookup tables that turn 8-bit channels into the fields of a 16-, 15- or 8-bit pixel, and
// the halved quantisation errors that the 8-bit converter diffuses. Every table is indexed by a
// channel value from -128 to 383, so that a channel with carried errors added needs no clamping.
//
// Field widths for n bits: a = n / 3 (blue, at bit 0), c (green, at bit a) and b (red, at bit
// a + c) share the rest, b = (n - a) / 2 and c = n - a - b: 5:6:5 for 16 bits, 5:5:5 for 15 and
// 3:3:2 (red, green, blue from the top) for 8. A field of w bits with m = 2^w - 1 quantises v to
// m (255 / (2m) + v) / 255 in integers, the bias taken first: 4 for 5 bits, 2 for 6, 18 for 3 and
// 42 for 2.
#pragma once

#include <array>
#include <cstdint>

namespace display {

inline constexpr int kQuantiserLowest = -128;
inline constexpr int kQuantiserEntries = 512;

struct QuantiserTables {
    std::array<std::uint16_t, kQuantiserEntries> blue{};   // a-bit field at bit 0
    std::array<std::uint16_t, kQuantiserEntries> green{};  // c-bit field at bit a
    std::array<std::uint16_t, kQuantiserEntries> red{};    // b-bit field at bit a + c
    // Half the error of the a-bit (blue) and of the c-bit quantiser (green, and red when b = c),
    // zero where the field is at either end of its range.
    std::array<std::int32_t, kQuantiserEntries> blueError{};
    std::array<std::int32_t, kQuantiserEntries> greenError{};

    static constexpr int index(int value) { return value - kQuantiserLowest; }
};

// For 16, 15 or 8 bits per pixel.
QuantiserTables buildQuantiserTables(int bitsPerPixel);

}  // namespace display
