#include "platform/video/video_card.h"

#include <algorithm>

namespace pc {

VideoCard::VideoCard(CardProfile profile, bool highResolution)
    : profile_(profile),
      modes_(profileModes(profile, highResolution)),
      rom_(buildVideoRom(modes_)),
      memory_(highResolution ? kHighResolutionMemoryBytes : kMemoryBytes, 0) {
    setTextMode(false);  // the PC starts in the text mode DOS runs in
}

const GraphicsMode* VideoCard::findMode(std::uint16_t number) const {
    const auto found = std::find_if(modes_.begin(), modes_.end(),
                                    [number](const GraphicsMode& m) { return m.number == number; });
    return found == modes_.end() ? nullptr : &*found;
}

void VideoCard::setTextMode(bool clear) {
    display_ = Display::text;
    mode_ = {0x03, 80, 25, 16, {}, false};
    linearSelected_ = false;
    resetDisplayRegisters(clear);
}

void VideoCard::setVgaMode(bool clear) {
    display_ = Display::vga;
    mode_ = vgaMode13();
    linearSelected_ = false;
    resetDisplayRegisters(clear);
}

void VideoCard::setVbeMode(const GraphicsMode& mode, bool linear, bool clear) {
    display_ = Display::vbe;
    mode_ = mode;
    linearSelected_ = linear;
    resetDisplayRegisters(clear);
}

// Callers must assign mode_ first, since the line length is computed from it.
void VideoCard::resetDisplayRegisters(bool clear) {
    bank_ = 0;
    bytesPerScanLine_ = static_cast<std::uint32_t>(mode_.width * mode_.bytesPerPixel());
    startPixel_ = 0;
    startLine_ = 0;
    dac_.loadDefaultPalette();
    if (clear) {
        std::fill(memory_.begin(), memory_.end(), std::uint8_t{0});
    }
}

bool VideoCard::setBank(std::uint32_t bank) {
    if (bank >= memoryBytes() / kBankBytes) {
        return false;
    }
    bank_ = bank;
    return true;
}

bool VideoCard::setBytesPerScanLine(std::uint32_t bytes) {
    if (bytes == 0 || bytes > kMaxBytesPerScanLine ||
        memoryBytes() / bytes < static_cast<std::uint32_t>(mode_.height)) {
        return false;
    }
    bytesPerScanLine_ = bytes;
    return true;
}

void VideoCard::setDisplayStart(std::uint32_t pixel, std::uint32_t line) {
    startPixel_ = pixel;
    startLine_ = line;
}

}  // namespace pc
