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

extern InterpolationTable interpolationTable;

// Called by setDisplayMode before the first frame.
void buildInterpolationTable();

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

// Enlarges the sourceWidth x sourceHeight image (32-bit pixels, bytes blue, green, red, unused)
// over width x height pixels of the destination, whose rows are `width` pixels long, from column
// x0 and row y0. The last column and row sampled stay short of the source's own last ones, so
// that a neighbour beyond them always has weight 0. Source and destination do not overlap.
void upscaleFrame(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                  std::uint8_t* destination, int x0, int y0, int width, int height);

// The same by the table's lookups alone, the plain twin of the lanes (enlargement_lanes.h).
void upscaleFramePlain(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::uint8_t* destination, int x0, int y0, int width, int height);

}  // namespace display
