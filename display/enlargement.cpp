#include "display/enlargement.h"

#include <algorithm>

#include "raytracer/nearest_int.h"

namespace display {

InterpolationTable interpolationTable;

void buildInterpolationTable() {
    InterpolationTable& t = interpolationTable;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const float fy = static_cast<float>(i) / 15.0f;
            const float fx = static_cast<float>(j) / 15.0f;
            auto& both = t[i][j];
            auto& onlyY = t[i][15 - j];
            auto& onlyX = t[15 - i][j];
            auto& neither = t[15 - i][15 - j];
            for (int k = 0; k < 256; ++k) {
                const float value = static_cast<float>(k);
                const std::int32_t l = raytracer::nearestInt(fx * fy * value - 0.5f);
                const std::int32_t m = raytracer::nearestInt(fy * value - 0.5f);
                const std::int32_t o = raytracer::nearestInt(fx * value - 0.5f);
                both[k] = static_cast<std::uint8_t>(l);
                onlyY[k] = static_cast<std::uint8_t>(m - l);
                onlyX[k] = static_cast<std::uint8_t>(o - l);
                neither[k] = static_cast<std::uint8_t>(k - m - o + l);
            }
            for (auto* row : {&both, &onlyY, &onlyX, &neither}) {
                (*row)[0] = (*row)[1];
                (*row)[255] = (*row)[254];
            }
        }
    }
}

namespace {

// Where destination column (or row) n samples the source, from p = n x step: the source index
// p >> 8 and the weight of that index 15 - ((p >> 4) & 15) against its successor.
struct Sample {
    int index;
    int weight;
};

Sample sampleAt(int p) {
    return {p >> 8, 15 - ((p >> 4) & 15)};
}

// One destination row from the source row `top` with weight `rowWeight` and the row below it
// with the rest; on a source row (weight 15) the row below is not read.
template <bool kOnSourceRow>
void enlargeRow(const std::uint8_t* top, std::ptrdiff_t rowBytes, int sourceWidth, int rowWeight,
                int columnStep, std::uint8_t* out, int width) {
    const auto& upper = interpolationTable[rowWeight];
    const auto& lower = interpolationTable[15 - rowWeight];
    for (int x = 0, p = 0; x < width; ++x, p += columnStep, out += 4) {
        const Sample column = sampleAt(p);
        // On a very narrow source the last columns sample its last pixel; its right
        // neighbour, of weight 0, is then that pixel itself rather than one past the row.
        const int right = std::min(column.index + 1, sourceWidth - 1) - column.index;
        const std::uint8_t* l0 = top + column.index * 4;
        const std::uint8_t* r0 = l0 + right * 4;
        const std::uint8_t* upperLeft = upper[column.weight].data();
        const std::uint8_t* upperRight = upper[15 - column.weight].data();
        // Every channel read before any is written: `out` is bytes, which may alias anything.
        if constexpr (kOnSourceRow) {
            const std::uint8_t blue = upperLeft[l0[0]] + upperRight[r0[0]];
            const std::uint8_t green = upperLeft[l0[1]] + upperRight[r0[1]];
            const std::uint8_t red = upperLeft[l0[2]] + upperRight[r0[2]];
            const std::uint8_t fourth = l0[3];
            out[0] = blue;
            out[1] = green;
            out[2] = red;
            out[3] = fourth;
        } else {
            const std::uint8_t* l1 = l0 + rowBytes;
            const std::uint8_t* r1 = r0 + rowBytes;
            const std::uint8_t* lowerLeft = lower[column.weight].data();
            const std::uint8_t* lowerRight = lower[15 - column.weight].data();
            const auto channel = [&](int c) {
                return static_cast<std::uint8_t>(upperLeft[l0[c]] + upperRight[r0[c]] +
                                                 lowerLeft[l1[c]] + lowerRight[r1[c]]);
            };
            const std::uint8_t blue = channel(0);
            const std::uint8_t green = channel(1);
            const std::uint8_t red = channel(2);
            out[0] = blue;
            out[1] = green;
            out[2] = red;
            out[3] = 0;
        }
    }
}

}  // namespace

void upscaleFrame(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                  std::uint8_t* destination, int x0, int y0, int width, int height) {
    const int columnStep = (sourceWidth * 256 - 240) / width;
    const int rowStep = (sourceHeight * 256 - 240) / height;
    const auto rowBytes = static_cast<std::ptrdiff_t>(sourceWidth) * 4;
    for (int y = 0; y < height; ++y) {
        const Sample row = sampleAt(y * rowStep);
        const std::uint8_t* top = source + row.index * rowBytes;
        std::uint8_t* out = destination + (static_cast<std::ptrdiff_t>(y0 + y) * width + x0) * 4;
        if (row.weight == 15) {
            enlargeRow<true>(top, rowBytes, sourceWidth, row.weight, columnStep, out, width);
        } else {
            enlargeRow<false>(top, rowBytes, sourceWidth, row.weight, columnStep, out, width);
        }
    }
}

}  // namespace display
