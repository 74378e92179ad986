// Bilinear enlargement with 4-bit weights and no multiplication per pixel: every weighted
// channel value is one lookup in the InterpolationTable, T[p][q][k] close to k (p / 15) (q / 15).
// The table is built from quadruples whose four weights p q, p (15 - q), (15 - p) q and
// (15 - p)(15 - q) give back k exactly, so four weighted neighbours never sum beyond 255. Its
// entries 0 and 255 are then patched to those of 1 and 254: black comes out as 1, white as 254.
#pragma once

#include <array>
#include <cstdint>

namespace display {

// [p][q][k]: the weights p and q (0 to 15) and the channel value k.
using InterpolationTable = std::array<std::array<std::array<std::uint8_t, 256>, 16>, 16>;

// Built as the program loads, before main; no initializer of another file reads it.
extern const InterpolationTable interpolationTable;

// Where destination column (or row) n samples the source, from p = n x step: the source index
// p >> 8 and the weight of that index 15 - ((p >> 4) & 15) against its successor. The step is
// (source size x 256 - 240) / destination size.
struct Sample {
    int index;
    int weight;
};

inline int sampleStep(int sourceSize, int size) {
    return (sourceSize * 256 - 240) / size;
}

inline Sample sampleAt(int p) {
    return {p >> 8, 15 - ((p >> 4) & 15)};
}

// An image of 32-bit pixels (bytes blue, green, red, unused), its rows `width` pixels long.
struct ImageView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The part of a destination an enlargement covers: width x height pixels from column x and row y.
struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Enlarges `source` over `area` of the destination, whose rows are area.width pixels long. The
// last column and row sampled stay short of the source's own last ones, so that a neighbour
// beyond them always has weight 0. Source and destination do not overlap.
void upscaleFrame(ImageView source, std::uint8_t* destination, Rectangle area);

// The same by the table's lookups alone, the plain twin of the lanes (enlargement_lanes.h).
void upscaleFramePlain(ImageView source, std::uint8_t* destination, Rectangle area);

}  // namespace display
