/*
 * Builds a whole PCX file in memory: the header, the rows run-length encoded from top to bottom,
 * then a mark and 768 palette bytes. The palette must stay last, since readers look for it by
 * counting back from the end of the file.
 */
#include "tools/assets/pcx_writer.h"

namespace assets {

namespace {

// Both top bits set mark a count byte, which leaves six bits for the length and so limits a run to
// 63.
constexpr std::uint8_t kRunMark = 0xC0;
constexpr int kLongestRun = 63;
constexpr std::uint8_t kPaletteMark = 0x0C;

// Low byte first: 639 is stored as 7F 02.
void putWord(std::vector<std::uint8_t>& out, std::size_t offset, int value) {
    out[offset] = static_cast<std::uint8_t>(value & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::vector<std::uint8_t> header(int width, int height) {
    std::vector<std::uint8_t> out(kPcxHeaderSize, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 3.0 and later, with a 256-colour palette
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel and plane
    putWord(out, 4, 0);
    putWord(out, 6, 0);
    putWord(out, 8, width - 1);
    putWord(out, 10, height - 1);
    putWord(out, 12, 72);  // dots per inch
    putWord(out, 14, 72);
    out[65] = 1;  // planes
    putWord(out, 66, width);
    putWord(out, 68, 1);  // palette interpretation: colour
    return out;
}

// Runs end at the row's end, as PCX readers expect.
void encodeRow(std::vector<std::uint8_t>& out, const std::uint8_t* row, int width) {
    int x = 0;
    while (x < width) {
        const std::uint8_t value = row[x];
        int run = 1;
        while (x + run < width && run < kLongestRun && row[x + run] == value) {
            ++run;
        }
        // A lone value of C0 or more would be taken for a count, so it goes out as a run of one:
        // C8 becomes C1 C8.
        if (run > 1 || (value & kRunMark) == kRunMark) {
            out.push_back(static_cast<std::uint8_t>(kRunMark | run));
        }
        out.push_back(value);
        x += run;
    }
}

}  // namespace

std::vector<std::uint8_t> encodePcx(const GreyPicture& picture) {
    std::vector<std::uint8_t> out = header(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        encodeRow(out, &picture.at(0, y), picture.width);
    }
    out.push_back(kPaletteMark);
    for (int v = 0; v < 256; ++v) {
        for (int channel = 0; channel < 3; ++channel) {
            out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return out;
}

}  // namespace assets
