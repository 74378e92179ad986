/*
 * Builds the picture the monitor shows from the card's current mode, DAC and video memory. Text
 * display gives back a default Picture. Otherwise each pixel's bytes are gathered into one number,
 * which either picks a palette entry or is split into red, green and blue fields, each widened to
 * 8 bits.
 */
#include "screen_decoder.h"

#include <array>

#include "video_card.h"

namespace pc {

namespace {

// A channel of `size` bits widened to 8 by repeating its top bits below it, so that the
// largest value becomes 255 (a 6-bit DAC value v gives (v << 2) | (v >> 4)).
std::uint32_t widen(std::uint32_t value, int size) {
    // A field of no bits reads as 0; in the loop below a step of 0 would never end.
    if (size == 0) {
        return 0;
    }
    if (size >= 8) {
        return value >> (size - 8);
    }
    std::uint32_t wide = 0;
    // For 5 bits the shifts are 3 and -2, so 16 gives 128 | 4 = 132 and 31 gives 248 | 7 = 255.
    for (int shift = 8 - size; shift > -size; shift -= size) {
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return wide & 0xFF;
}

std::uint32_t channel(std::uint32_t pixel, int size, int position) {
    const std::uint32_t mask = (1u << size) - 1u;
    return widen((pixel >> position) & mask, size);
}

}  // namespace

Picture decodeScreen(const VideoCard& card) {
    Picture picture;
    if (card.display() == VideoCard::Display::text) {
        return picture;
    }
    const GraphicsMode& mode = card.mode();
    picture.width = mode.width;
    picture.height = mode.height;
    picture.pixels.resize(static_cast<std::size_t>(mode.width) * mode.height);

    // Read once per picture, so that the pixel loop needs no DAC call.
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = card.dac().rgb(static_cast<std::uint8_t>(i));
    }
    const ColourLayout& layout = mode.layout;
    const std::uint8_t* memory = card.memory();
    const int bytesPerPixel = mode.bytesPerPixel();
    // The display controller's address counter wraps at the end of video memory.
    const std::uint64_t start =
        static_cast<std::uint64_t>(card.displayStartLine()) * card.bytesPerScanLine() +
        static_cast<std::uint64_t>(card.displayStartPixel()) * bytesPerPixel;
    std::uint32_t* out = picture.pixels.data();
    for (int y = 0; y < mode.height; ++y) {
        // Each row starts from the scan line length, not where the last row ended, as a line in
        // memory may be longer than the visible width.
        std::uint64_t address = start + static_cast<std::uint64_t>(y) * card.bytesPerScanLine();
        for (int x = 0; x < mode.width; ++x) {
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // The lowest byte comes first. The wrap is taken per byte, since a pixel may
                // straddle the end of memory.
                pixel |= static_cast<std::uint32_t>(memory[(address + b) % VideoCard::kMemoryBytes])
                         << (8 * b);
            }
            address += bytesPerPixel;
            *out++ = mode.packedPixel()
                         ? palette[pixel]
                         : channel(pixel, layout.redSize, layout.redPosition) << 16 |
                               channel(pixel, layout.greenSize, layout.greenPosition) << 8 |
                               channel(pixel, layout.blueSize, layout.bluePosition);
        }
    }
    return picture;
}

}  // namespace pc
