/*
 * Serialises a song description into the bytes of an XM module held in memory. ByteWriter can only
 * append, so the order of the calls is the file layout: header, patterns, then the one instrument
 * with its sample. The header sizes are literal numbers that have to match the fields written
 * after them, and the offsets published in the header file depend on the same layout. The example
 * song puts its notes in the first channel and its speed and tempo changes in the second, so the
 * two never share a cell.
 */
#include "tests/support/xm_builder.h"

#include <cmath>
#include <string_view>

namespace soundtest {
namespace {

class ByteWriter {
  public:
    // Keeps the low 8 bits, so -1 is stored as FFh and larger values wrap.
    void u8(int value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void u16(int value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(static_cast<int>(value & 0xFFFF));
        u16(static_cast<int>(value >> 16));
    }
    // Writes exactly width bytes: longer text is cut, shorter text is filled up with zeros.
    void text(std::string_view text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            u8(i < text.size() ? text[i] : 0);
        }
    }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // Moves the buffer out, so this has to be the last call on a writer.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

constexpr int kSampleLength = 64;

void writeHeader(ByteWriter& out, const XmSong& song) {
    out.text("Extended Module: ", 17);
    out.text("test song", 20);
    out.u8(0x1A);
    out.text("sound tests", 20);
    out.u16(0x0104);
    // Header size counted from this field on: 4 + 8 words of 2 + 256 orders = 276. It starts at
    // offset 60, so the patterns start at 336.
    out.u32(276);
    out.u16(static_cast<int>(song.orders.size()));
    out.u16(song.restartPosition);
    out.u16(song.channels);
    out.u16(static_cast<int>(song.patterns.size()));
    out.u16(1);  // instruments
    out.u16(1);  // linear frequency table
    out.u16(song.speed);
    out.u16(song.tempo);
    for (std::size_t i = 0; i < 256; ++i) {
        out.u8(i < song.orders.size() ? song.orders[i] : 0);
    }
}

void writePattern(ByteWriter& out, const XmPattern& pattern) {
    // Pattern header size, this field included: 4 + 1 + 2 + 2.
    out.u32(9);
    out.u8(0);  // packing type
    out.u16(pattern.rows);
    // Cells are written unpacked at five bytes each. A first byte with its top bit set would mark
    // a packed cell, so notes have to stay below 80h.
    out.u16(static_cast<int>(pattern.cells.size() * 5));
    for (const XmCell& cell : pattern.cells) {
        out.u8(cell.note);
        out.u8(cell.instrument);
        out.u8(cell.volume);
        out.u8(cell.effect);
        out.u8(cell.parameter);
    }
}

// One instrument, one forward-looped 8-bit sample of one square-ish cycle, delta coded.
void writeInstrument(ByteWriter& out) {
    // Instrument header size, up to the sample header: 4 + 22 + 1 + 2 + 4 + 192 + 14 + 2 + 22 =
    // 263.
    out.u32(263);
    out.text("square", 22);
    out.u8(0);
    out.u16(1);   // samples
    out.u32(40);  // sample header size
    // The 96-byte note map and both 48-byte envelopes. A zero map sends each note to the first
    // sample.
    out.zeros(96 + 48 + 48);
    out.zeros(14);  // envelope counts, sustain and loop points, types, vibrato
    out.u16(0);     // fadeout
    out.zeros(22);
    out.u32(kSampleLength);
    out.u32(0);
    out.u32(kSampleLength);
    out.u8(48);  // volume
    out.u8(0);   // finetune
    out.u8(1);   // forward loop, 8 bits
    out.u8(128);
    out.u8(0);  // relative note
    out.u8(0);
    out.text("cycle", 22);
    // Each byte is the difference from the previous sample, modulo 256. The values start 0, 9, 18,
    // so the bytes start 0, 9, 9.
    int previous = 0;
    for (int i = 0; i < kSampleLength; ++i) {
        const int value = static_cast<int>(std::lround(90.0 * std::sin(i * 6.283185307 / 64.0)));
        out.u8((value - previous) & 0xFF);
        previous = value;
    }
}

// Only channel 0 gets notes, in steps of 5 that wrap within 24 semitones: offsets 0, 5, 10, 15,
// 20, 1. The highest possible note is firstNote + 23, which has to stay within 96.
XmPattern melodyPattern(int rows, int channels, int firstNote) {
    XmPattern pattern;
    pattern.rows = rows;
    pattern.cells.resize(static_cast<std::size_t>(rows * channels));
    for (int row = 0; row < rows; ++row) {
        XmCell& cell = pattern.cells[static_cast<std::size_t>(row * channels)];
        cell.note = static_cast<std::uint8_t>(firstNote + (row * 5) % 24);
        cell.instrument = 1;
    }
    return pattern;
}

// Changes only the effect of the cell, so a note already there stays. Row and channel are not
// checked against the pattern.
void setEffect(XmPattern& pattern, int channels, int row, int channel, std::uint8_t parameter) {
    XmCell& cell = pattern.cells[static_cast<std::size_t>(row * channels + channel)];
    cell.effect = 0x0F;
    cell.parameter = parameter;
}

}  // namespace

std::vector<std::uint8_t> writeXm(const XmSong& song) {
    ByteWriter out;
    writeHeader(out, song);
    for (const XmPattern& pattern : song.patterns) {
        writePattern(out, pattern);
    }
    writeInstrument(out);
    return out.take();
}

XmSong exampleSong() {
    XmSong song;
    song.restartPosition = 1;
    song.orders = {0, 1, 2, 1, 3};
    song.patterns = {melodyPattern(16, song.channels, 49), melodyPattern(24, song.channels, 37),
                     melodyPattern(8, song.channels, 61), melodyPattern(32, song.channels, 44)};
    // Speed and tempo carry over between patterns, so pattern 1 lasts longer the second time. Its
    // first 12 rows take 12 * 4 * 2.5 / 125 = 0.96 s at first, but 1.25 s after pattern 2 has set
    // tempo 96.
    setEffect(song.patterns[1], song.channels, 0, 1, 4);     // speed 4
    setEffect(song.patterns[1], song.channels, 12, 1, 150);  // tempo 150
    setEffect(song.patterns[2], song.channels, 0, 1, 3);     // speed 3
    setEffect(song.patterns[2], song.channels, 4, 1, 96);    // tempo 96
    return song;
}

}  // namespace soundtest
