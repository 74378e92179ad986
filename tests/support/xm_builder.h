// A tiny writer of XM modules for the sound tests: patterns of plain five-byte cells, one
// instrument with one short looped 8-bit sample.
#pragma once

#include <cstdint>
#include <vector>

namespace soundtest {

struct XmCell {
    std::uint8_t note = 0;  // 1 to 96, 97 key off, 0 none
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;  // 0Fh: set speed (below 20h) or tempo
    std::uint8_t parameter = 0;
};

struct XmPattern {
    int rows = 0;
    std::vector<XmCell> cells;  // rows x channels, row by row
};

struct XmSong {
    int channels = 2;
    int speed = 6;    // ticks a row
    int tempo = 125;  // beats a minute: a tick lasts 2.5 / tempo seconds
    int restartPosition = 0;
    std::vector<std::uint8_t> orders;
    std::vector<XmPattern> patterns;
};

std::vector<std::uint8_t> writeXm(const XmSong& song);

// Five orders over four patterns of 16, 24, 8 and 32 rows, a note on every row, speed and
// tempo changes (Fxx) in patterns 1 and 2, restart at order 1.
XmSong exampleSong();

// Byte offsets into what writeXm produces, for corrupting it.
constexpr std::size_t kXmSongLengthOffset = 64;
constexpr std::size_t kXmChannelsOffset = 68;
constexpr std::size_t kXmPatternsOffset = 70;
constexpr std::size_t kXmInstrumentsOffset = 72;
constexpr std::size_t kXmSpeedOffset = 76;
constexpr std::size_t kXmTempoOffset = 78;
constexpr std::size_t kXmHeaderEnd = 336;  // the first pattern header starts here

}  // namespace soundtest
