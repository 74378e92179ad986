#include "platform/video/vga_dac.h"

namespace pc {

namespace {

constexpr std::uint8_t kDacMask = 0x3F;

std::uint8_t& component(VgaDac::Color& color, int which) {
    return which == 0 ? color.red : which == 1 ? color.green : color.blue;
}

// The standard VGA palette of the 256-colour mode: the 16 EGA colours, 16 greys, then nine rings
// of 24 hues (three saturations at each of three intensities), then 8 blacks.
std::array<VgaDac::Color, 256> defaultPalette() {
    std::array<VgaDac::Color, 256> palette{};
    constexpr VgaDac::Color kEga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    constexpr std::uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
    // Each ring walks blue, magenta, red, yellow, green, cyan and back through these five levels.
    constexpr std::uint8_t kRingLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int index = 0;
    for (const VgaDac::Color& color : kEga) {
        palette[index++] = color;
    }
    for (std::uint8_t grey : kGreys) {
        palette[index++] = {grey, grey, grey};
    }
    for (const auto& level : kRingLevels) {
        // Per sixth of the ring: the channel that moves and whether it rises (level 0 to 4).
        // Start: red low, green low, blue high.
        int channel[3] = {0, 0, 4};
        constexpr struct {
            int which;
            int step;
        } kSixths[6] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
        for (const auto& sixth : kSixths) {
            for (int i = 0; i < 4; ++i) {
                palette[index++] = {level[channel[0]], level[channel[1]], level[channel[2]]};
                channel[sixth.which] += sixth.step;
            }
        }
    }
    return palette;  // 248..255 stay black
}

}  // namespace

VgaDac::VgaDac() {
    loadDefaultPalette();
}

void VgaDac::setWriteIndex(std::uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
}

void VgaDac::writeData(std::uint8_t value) {
    component(registers_[writeIndex_], writeComponent_) = value & kDacMask;
    if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        ++writeIndex_;  // wraps from 255 to 0 as the hardware does
    }
}

void VgaDac::setReadIndex(std::uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
}

std::uint8_t VgaDac::readData() {
    const std::uint8_t value = component(registers_[readIndex_], readComponent_);
    if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
    }
    return value;
}

void VgaDac::loadDefaultPalette() {
    static const std::array<Color, 256> kDefault = defaultPalette();
    registers_ = kDefault;
}

std::uint32_t VgaDac::rgb(std::uint8_t index) const {
    const Color& c = registers_[index];
    return static_cast<std::uint32_t>(widenDacValue(c.red)) << 16 |
           static_cast<std::uint32_t>(widenDacValue(c.green)) << 8 | widenDacValue(c.blue);
}

}  // namespace pc
