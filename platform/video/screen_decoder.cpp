#include "platform/video/screen_decoder.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/video/video_card.h"

namespace pc {

namespace {

// A channel of `size` bits widened to 8 by repeating its top bits below it, so that the
// largest value becomes 255 (a 6-bit DAC value v gives (v << 2) | (v >> 4)).
std::uint32_t widen(std::uint32_t value, int size) {
    if (size >= 8) {
        return value >> (size - 8);
    }
    std::uint32_t wide = 0;
    for (int shift = 8 - size; shift > -size; shift -= size) {
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return wide & 0xFF;
}

// One channel of a direct-colour pixel: where it sits and what each of its values shows as.
struct Channel {
    Channel(int size, int position) : position(position), mask((1u << size) - 1u) {
        for (std::uint32_t value = 0; value <= mask && size > 0; ++value) {
            shown[value] = widen(value, size);
        }
    }
    std::uint32_t operator()(std::uint32_t pixel) const {
        return shown[(pixel >> position) & mask];
    }

    int position;
    std::uint32_t mask;
    std::array<std::uint32_t, 256> shown{};  // channels are at most 8 bits wide
};

}  // namespace

Picture decodeScreen(const VideoCard& card) {
    Picture picture;
    decodeScreenInto(card, picture);
    return picture;
}

void decodeScreenInto(const VideoCard& card, Picture& picture) {
    if (card.display() == VideoCard::Display::text) {
        picture.width = 0;
        picture.height = 0;
        picture.pixels.clear();
        return;
    }
    const GraphicsMode& mode = card.mode();
    picture.width = mode.width;
    picture.height = mode.height;
    picture.pixels.resize(static_cast<std::size_t>(mode.width) * mode.height);

    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = card.dac().rgb(static_cast<std::uint8_t>(i));
    }
    const ColorLayout& layout = mode.layout;
    const Channel red(layout.redSize, layout.redPosition);
    const Channel green(layout.greenSize, layout.greenPosition);
    const Channel blue(layout.blueSize, layout.bluePosition);

    const int bytesPerPixel = mode.bytesPerPixel();
    const std::size_t rowBytes = static_cast<std::size_t>(mode.width) * bytesPerPixel;
    std::vector<std::uint8_t> wrapped;  // only for a row that wraps, which few frames have
    const std::uint64_t start =
        static_cast<std::uint64_t>(card.displayStartLine()) * card.bytesPerScanLine() +
        static_cast<std::uint64_t>(card.displayStartPixel()) * bytesPerPixel;
    std::uint32_t* out = picture.pixels.data();
    for (int y = 0; y < mode.height; ++y) {
        // The display controller's address counter wraps at the end of video memory.
        const std::uint64_t address =
            (start + static_cast<std::uint64_t>(y) * card.bytesPerScanLine()) % card.memoryBytes();
        const std::uint8_t* row = card.memory() + address;
        if (address + rowBytes > card.memoryBytes()) {
            const std::size_t before = card.memoryBytes() - address;
            wrapped.resize(rowBytes);
            std::memcpy(wrapped.data(), row, before);
            std::memcpy(wrapped.data() + before, card.memory(), rowBytes - before);
            row = wrapped.data();
        }
        for (int x = 0; x < mode.width; ++x, row += bytesPerPixel) {
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                pixel |= static_cast<std::uint32_t>(row[b]) << (8 * b);
            }
            *out++ = mode.packedPixel() ? palette[pixel]
                                        : red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
        }
    }
}

}  // namespace pc
