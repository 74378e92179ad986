// The VGA DAC: 256 colour registers of three 6-bit values (red, green, blue).
//
//   3C7h  write: read index (the register the next reads of 3C9h start at)
//   3C8h  write: write index; read: the current write index
//   3C9h  data: successive accesses go red, green, blue, then on to the next register
//
// Only the low 6 bits of a written value are kept, as the DAC has no more.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class VgaDac {
  public:
    struct Color {
        std::uint8_t red = 0, green = 0, blue = 0;  // 0..63
    };

    VgaDac();

    void setWriteIndex(std::uint8_t index);
    std::uint8_t writeIndex() const { return writeIndex_; }
    void writeData(std::uint8_t value);
    void setReadIndex(std::uint8_t index);
    std::uint8_t readData();

    // The palette the BIOS loads when it sets a 256-colour mode.
    void loadDefaultPalette();

    const Color& color(std::uint8_t index) const { return registers_[index]; }
    // The register as 0x00RRGGBB with each 6-bit value widened to 8 bits.
    std::uint32_t rgb(std::uint8_t index) const;

  private:
    std::array<Color, 256> registers_{};
    std::uint8_t writeIndex_ = 0;
    int writeComponent_ = 0;  // 0 red, 1 green, 2 blue
    std::uint8_t readIndex_ = 0;
    int readComponent_ = 0;
};

// A 6-bit DAC value as the 8-bit intensity the monitor shows: 0 -> 0, 63 -> 255.
constexpr std::uint8_t widenDacValue(std::uint8_t value) {
    return static_cast<std::uint8_t>((value << 2) | (value >> 4));
}

}  // namespace pc
