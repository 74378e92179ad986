// The graphics card: its video memory, DAC, BIOS ROM and the display registers the BIOS
// programs (mode, bank of window A, logical scan line length, display start). The monitor's
// picture is decoded from this state (screen_decoder.h); the BIOS calls live in video_bios.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/card_profiles.h"
#include "platform/video/vga_dac.h"
#include "platform/video/video_rom.h"

namespace pc {

class VideoCard {
  public:
    static constexpr std::uint32_t kMemoryBytes = 4 * 1024 * 1024;
    // Two pages of the largest high-resolution mode, 1920 x 1200 at 32 bits.
    static constexpr std::uint32_t kHighResolutionMemoryBytes = 32 * 1024 * 1024;
    static constexpr std::uint32_t kBankBytes = 64 * 1024;  // window size and granularity
    // Where the linear frame buffer appears on the bus (the address the mode blocks report).
    static constexpr std::uint32_t kLinearFrameBufferAddress = 0xE0000000;
    // The widest logical scan line the display controller can fetch.
    static constexpr std::uint32_t kMaxBytesPerScanLine = 8192;

    enum class Display { text, vga, vbe };

    // highResolution: the profile's list ends in the high-resolution modes, and the card has the
    // memory for them.
    explicit VideoCard(CardProfile profile, bool highResolution = false);

    bool hasVbe() const { return profileHasVbe(profile_); }
    const std::vector<GraphicsMode>& modes() const { return modes_; }
    const GraphicsMode* findMode(std::uint16_t number) const;
    const VideoRom& rom() const { return rom_; }
    // Writable like the shadow RAM real BIOSes are copied into; the programs only read it.
    std::uint8_t* romBytes() { return rom_.bytes.data(); }

    std::uint32_t memoryBytes() const { return static_cast<std::uint32_t>(memory_.size()); }
    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    VgaDac& dac() { return dac_; }
    const VgaDac& dac() const { return dac_; }

    // Mode sets reset bank, line length and display start, and load the default palette.
    // `clear` fills video memory with zeros, as a mode set does unless asked to keep it.
    void setTextMode(bool clear);
    void setVgaMode(bool clear);
    void setVbeMode(const GraphicsMode& mode, bool linear, bool clear);

    Display display() const { return display_; }
    // The current graphics mode (meaningful unless the display is text).
    const GraphicsMode& mode() const { return mode_; }
    bool linearSelected() const { return linearSelected_; }

    // Window A position, in units of 64 KB.
    std::uint32_t bank() const { return bank_; }
    bool setBank(std::uint32_t bank);
    std::uint32_t windowOffset() const { return bank_ * kBankBytes; }

    std::uint32_t bytesPerScanLine() const { return bytesPerScanLine_; }
    // False (nothing changed) when the length is 0, too wide, or leaves too few lines for the mode.
    bool setBytesPerScanLine(std::uint32_t bytes);

    std::uint32_t displayStartPixel() const { return startPixel_; }
    std::uint32_t displayStartLine() const { return startLine_; }
    void setDisplayStart(std::uint32_t pixel, std::uint32_t line);

  private:
    void resetDisplayRegisters(bool clear);

    CardProfile profile_;
    std::vector<GraphicsMode> modes_;
    VideoRom rom_;
    std::vector<std::uint8_t> memory_;
    VgaDac dac_;
    Display display_ = Display::text;
    GraphicsMode mode_;
    bool linearSelected_ = false;
    std::uint32_t bank_ = 0;
    std::uint32_t bytesPerScanLine_ = 160;  // text mode: 80 cells of character and attribute
    std::uint32_t startPixel_ = 0;
    std::uint32_t startLine_ = 0;
};

}  // namespace pc
