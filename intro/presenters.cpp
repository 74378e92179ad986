/*
 * Takes the finished frame to video memory in one of three ways. The 32-bit path sends the frame's
 * bytes unchanged and the grey path reduces each pixel to one byte, while the converted path
 * builds a complete scaled screen in main memory. The first and last share copyThroughWindow for
 * bank switching. prepareConvertedPresenter must run before presentConverted, since it stores the
 * layout and scale and sizes the staging buffer to match.
 */
#include "intro/presenters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "intro/bios_calls.h"
#include "intro/frame_buffer.h"
#include "platform/machine/dos.h"

namespace intro {

namespace {

constexpr std::uint32_t kWindowAddress = 0xA0000;
constexpr std::size_t kBankSize = 65536;

// Mode 13h shows its 64000 bytes at A0000h directly.
std::array<std::uint8_t, kScreenPixels> greyStaging;

PixelLayout gConvertedLayout;
int gConvertedScale = 1;
// The screen's bytes as video memory holds them, built whole and then copied bank by bank.
std::vector<std::uint8_t> gConvertedStaging;

// Keeps the top `size` bits of one colour byte and moves them into place: FFh with size 5 and
// position 11 gives 31 << 11 = F800h. A size above 8 would make the shift negative.
std::uint32_t field(Pixel pixel, int shift, int position, int size) {
    const std::uint32_t component = (pixel >> shift) & 0xFF;
    return (component >> (8 - size)) << position;
}

std::uint32_t convertPixel(Pixel pixel) {
    const PixelLayout& l = gConvertedLayout;
    return field(pixel, 16, l.redPosition, l.redSize) |
           field(pixel, 8, l.greenPosition, l.greenSize) |
           field(pixel, 0, l.bluePosition, l.blueSize);
}

}  // namespace

void copyThroughWindow(std::span<const std::byte> bytes) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += kBankSize) {
        // Window A (BX = 0) to the bank, in 64 KB units.
        videoInterrupt(0x4F05, 0, 0, static_cast<std::uint32_t>(offset / kBankSize));
        // The last bank is usually partial: a 256000-byte frame fills banks 0 to 2 and puts 59392
        // bytes in bank 3.
        const std::size_t length = std::min(kBankSize, bytes.size() - offset);
        std::memcpy(pc::flatPointer(kWindowAddress, length), bytes.data() + offset, length);
    }
}

void presentBankedCopy() {
    copyThroughWindow(std::as_bytes(frameBuffer()));
}

void presentGrey() {
    const std::span<const Pixel> frame = frameBuffer();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const Pixel pixel = frame[i];
        // The brightest sum, 765, gives 47, so the result stays within the 64 grey registers.
        greyStaging[i] = static_cast<std::uint8_t>(
            ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) >> 4);
    }
    std::memcpy(pc::flatPointer(kWindowAddress, greyStaging.size()), greyStaging.data(),
                greyStaging.size());
}

void prepareConvertedPresenter(const PixelLayout& layout, int scale) {
    gConvertedLayout = layout;
    gConvertedScale = scale;
    // For scale 2 and two bytes per pixel this is 512000 bytes. presentConverted writes through a
    // bare pointer without checking the end, so size, layout and scale must change together.
    gConvertedStaging.assign(
        static_cast<std::size_t>(kScreenPixels) * scale * scale * layout.bytesPerPixel, 0);
}

void presentConverted() {
    const std::span<const Pixel> frame = frameBuffer();
    const std::size_t pixelBytes = static_cast<std::size_t>(gConvertedLayout.bytesPerPixel);
    const std::size_t lineBytes = kScreenWidth * gConvertedScale * pixelBytes;
    std::uint8_t* out = gConvertedStaging.data();
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* const line = out;
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::uint32_t value = convertPixel(frame[y * kScreenWidth + x]);
            for (int repeat = 0; repeat < gConvertedScale; ++repeat) {
                // Copies only the low bytes of the value, which come first in little-endian order,
                // so 2, 3 and 4 byte pixels share this code.
                std::memcpy(out, &value, pixelBytes);
                out += pixelBytes;
            }
        }
        // Counts from 1 because the line has already been written once; the further copies reuse
        // it instead of converting the pixels again.
        for (int repeat = 1; repeat < gConvertedScale; ++repeat) {
            std::memcpy(out, line, lineBytes);
            out += lineBytes;
        }
    }
    copyThroughWindow(std::as_bytes(std::span(gConvertedStaging)));
}

}  // namespace intro
