// convertFrame: a FrameBuffer (bytes blue, green, red, unused per pixel) into the page on show,
// by table lookups, shifts and ORs only.
#include <algorithm>
#include <cstring>

#include "display/video_output.h"

namespace display {

namespace {

void store32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

// Every group of four pixels becomes three 32-bit words: B, G, R of each pixel in turn.
void convertTo24(const std::uint8_t* source, std::uint8_t* page, int pixelCount) {
    for (int group = 0; group < pixelCount / 4; ++group, source += 16, page += 12) {
        store32(page, source[0] | source[1] << 8 | source[2] << 16 |
                          static_cast<std::uint32_t>(source[4]) << 24);
        store32(page + 4, source[5] | source[6] << 8 | source[8] << 16 |
                              static_cast<std::uint32_t>(source[9]) << 24);
        store32(page + 8, source[10] | source[12] << 8 | source[13] << 16 |
                              static_cast<std::uint32_t>(source[14]) << 24);
    }
}

// Two pixels to one 32-bit store, the first in the low half.
void convertTo16(const QuantiserTables& q, const std::uint8_t* source, std::uint8_t* page,
                 int pixelCount) {
    const auto pixel = [&q](const std::uint8_t* p) -> std::uint32_t {
        return q.blue[QuantiserTables::index(p[0])] | q.green[QuantiserTables::index(p[1])] |
               q.red[QuantiserTables::index(p[2])];
    };
    for (int pair = 0; pair < pixelCount / 2; ++pair, source += 8, page += 4) {
        store32(page, pixel(source) | pixel(source + 4) << 16);
    }
}

// Error diffusion: half of each channel's quantisation error goes to the right neighbour (the
// carry) and the same half to the pixel below (the error row).
void convertTo8(const QuantiserTables& q, std::vector<std::int32_t>& errorRow,
                const std::uint8_t* source, std::uint8_t* page, int width, int height) {
    std::ranges::fill(errorRow, 0);
    for (int y = 0; y < height; ++y) {
        std::int32_t carry[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x, source += 4) {
            std::int32_t* below = &errorRow[static_cast<std::size_t>(x) * 3];
            int value[3];
            for (int channel = 0; channel < 3; ++channel) {  // blue, green, red
                value[channel] = source[channel] + carry[channel] + below[channel];
                const auto& error = channel == 0 ? q.blueError : q.greenError;
                carry[channel] = below[channel] = error[QuantiserTables::index(value[channel])];
            }
            *page++ = static_cast<std::uint8_t>(q.red[QuantiserTables::index(value[2])] |
                                                q.green[QuantiserTables::index(value[1])] |
                                                q.blue[QuantiserTables::index(value[0])]);
        }
    }
}

}  // namespace

void convertFrame(DisplayMode& display, const std::uint8_t* source) {
    const auto pageBytes =
        static_cast<std::size_t>(display.pixelCount) * ((display.bitsPerPixel + 7) / 8);
    std::uint8_t* page = pc::flatPointer(display.visiblePage, pageBytes);
    switch (display.pixelFormat) {
        case PixelFormat::indexed8:
            convertTo8(display.quantiser, display.errorRow, source, page, display.width,
                       display.height);
            break;
        case PixelFormat::bgr24:
            convertTo24(source, page, display.pixelCount);
            break;
        case PixelFormat::rgb565:
        case PixelFormat::rgb555:
            convertTo16(display.quantiser, source, page, display.pixelCount);
            break;
        case PixelFormat::bgr32:
            break;  // flipped in, never converted
    }
}

}  // namespace display
