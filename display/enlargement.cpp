#include "display/enlargement.h"

#include <algorithm>
#include <cstddef>

#include "display/enlargement_lanes.h"
#include "numeric/nearest_int.h"

namespace display {

namespace {

InterpolationTable builtInterpolationTable() {
    InterpolationTable t{};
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
                const std::int32_t l = numeric::nearestInt(fx * fy * value - 0.5f);
                const std::int32_t m = numeric::nearestInt(fy * value - 0.5f);
                const std::int32_t o = numeric::nearestInt(fx * value - 0.5f);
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
    return t;
}

}  // namespace

const InterpolationTable interpolationTable = builtInterpolationTable();

namespace {

constexpr int kTableRowBytes = 256;  // one weight pair's 256 values

// The bytes of T[p] as one block: T[p][q][k] lies q x 256 + k bytes in.
const std::uint8_t* weightBlock(int p) {
    return reinterpret_cast<const std::uint8_t*>(interpolationTable[p].data());
}

// A destination column's offsets into a weight block: T[.][wx] for its source column and
// T[.][15 - wx] for the right neighbour.
struct ColumnWeights {
    std::uint16_t left;
    std::uint16_t right;
};

// Consecutive destination columns that sample the same source column: its pixels are read once
// for all of them.
struct ColumnRun {
    int sourceByte;  // from the start of a source row
    int rightBytes;  // to the right neighbour: 4, or 0 on a narrow source's last column
    int count;
};

// The columns of one stretch of a destination row, the same for every row.
constexpr int kPlannedColumns = 512;
struct ColumnPlan {
    std::array<ColumnWeights, kPlannedColumns> weights;
    std::array<ColumnRun, kPlannedColumns> runs;
    int runCount = 0;
};

void planColumns(ColumnPlan& plan, int firstColumn, int columns, int columnStep, int sourceWidth) {
    plan.runCount = 0;
    int previous = -1;
    for (int i = 0; i < columns; ++i) {
        const Sample column = sampleAt((firstColumn + i) * columnStep);
        plan.weights[i] = {static_cast<std::uint16_t>(column.weight * kTableRowBytes),
                           static_cast<std::uint16_t>((15 - column.weight) * kTableRowBytes)};
        if (column.index != previous) {
            // On a very narrow source the last columns sample its last pixel; its right
            // neighbour, of weight 0, is then that pixel itself rather than one past the row.
            const int right = std::min(column.index + 1, sourceWidth - 1) - column.index;
            plan.runs[plan.runCount++] = {column.index * 4, right * 4, 0};
            previous = column.index;
        }
        ++plan.runs[plan.runCount - 1].count;
    }
}

// A source pixel's channels as lookups into one weight block: T[p][q][k] for channel value k
// is channel[c][q x 256].
struct PixelLookups {
    std::array<const std::uint8_t*, 3> channel{};
};

PixelLookups lookupsOf(const std::uint8_t* block, const std::uint8_t* pixel) {
    return {{block + pixel[0], block + pixel[1], block + pixel[2]}};
}

// One destination row from the source row `top`, of weight `rowWeight`, and the row below it
// with the rest. On a source row (weight 15) the row below is not read, and the fourth byte is
// the source's; elsewhere it is 0.
template <bool kOnSourceRow>
void enlargeRow(const ColumnPlan& plan, const std::uint8_t* top, std::ptrdiff_t rowBytes,
                int rowWeight, std::uint8_t* out) {
    const std::uint8_t* upper = weightBlock(rowWeight);
    const std::uint8_t* lower = weightBlock(15 - rowWeight);
    const ColumnWeights* weights = plan.weights.data();
    for (int r = 0; r < plan.runCount; ++r) {
        const ColumnRun& run = plan.runs[r];
        const std::uint8_t* l0 = top + run.sourceByte;
        const std::uint8_t* r0 = l0 + run.rightBytes;
        const PixelLookups upperLeft = lookupsOf(upper, l0);
        const PixelLookups upperRight = lookupsOf(upper, r0);
        PixelLookups lowerLeft;
        PixelLookups lowerRight;
        if constexpr (!kOnSourceRow) {
            lowerLeft = lookupsOf(lower, l0 + rowBytes);
            lowerRight = lookupsOf(lower, r0 + rowBytes);
        }
        const std::uint8_t fourth = kOnSourceRow ? l0[3] : 0;
        for (const ColumnWeights* end = weights + run.count; weights != end; ++weights) {
            const ColumnWeights w = *weights;
            const auto channel = [&](int c) {
                int sum = upperLeft.channel[c][w.left] + upperRight.channel[c][w.right];
                if constexpr (!kOnSourceRow) {
                    sum += lowerLeft.channel[c][w.left] + lowerRight.channel[c][w.right];
                }
                return static_cast<std::uint8_t>(sum);
            };
            out[0] = channel(0);
            out[1] = channel(1);
            out[2] = channel(2);
            out[3] = fourth;
            out += 4;
        }
    }
}

}  // namespace

void upscaleFramePlain(ImageView source, std::uint8_t* destination, Rectangle area) {
    const int width = area.width;
    const int columnStep = sampleStep(source.width, width);
    const int rowStep = sampleStep(source.height, area.height);
    const auto rowBytes = static_cast<std::ptrdiff_t>(source.width) * 4;
    ColumnPlan plan;
    // Stretches of columns down every row: the plan is made once for each.
    for (int first = 0; first < width; first += kPlannedColumns) {
        const int columns = std::min(kPlannedColumns, width - first);
        planColumns(plan, first, columns, columnStep, source.width);
        for (int y = 0; y < area.height; ++y) {
            const Sample row = sampleAt(y * rowStep);
            const std::uint8_t* top = source.pixels + row.index * rowBytes;
            std::uint8_t* out =
                destination +
                (static_cast<std::ptrdiff_t>(area.y + y) * width + area.x + first) * 4;
            if (row.weight == 15) {
                enlargeRow<true>(plan, top, rowBytes, row.weight, out);
            } else {
                enlargeRow<false>(plan, top, rowBytes, row.weight, out);
            }
        }
    }
}

void upscaleFrame(ImageView source, std::uint8_t* destination, Rectangle area) {
    if (!upscaleFrameLanes(source, destination, area)) {
        upscaleFramePlain(source, destination, area);
    }
}

}  // namespace display
