#include "display/enlargement_lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "display/enlargement.h"
#include "numeric/cpu_features.h"
#include "numeric/rounding_mode.h"
#endif

namespace display {

#if defined(__x86_64__)

namespace {

constexpr int kLanes = 8;
constexpr int kMostColumns = 640;
constexpr int kMostSourceColumns = 320;

// Eight destination columns from `column`. Each lane's neighbours as indices into eight source
// values loaded from `firstSource`: the one of column weight j (below 8) and the one of weight
// 15 - j, the column sampled (whose fourth byte a pixel on a source row keeps), and j / 15.
struct LaneBlock {
    alignas(32) std::array<std::int32_t, kLanes> lightColumn;
    alignas(32) std::array<std::int32_t, kLanes> heavyColumn;
    alignas(32) std::array<std::int32_t, kLanes> sampledColumn;
    alignas(32) std::array<float, kLanes> columnFraction;
    int column;
    int firstSource;
};

struct LanePlan {
    std::array<LaneBlock, kMostColumns / kLanes> blocks;
    int count = 0;
};

// False when a block's neighbours lie beyond its eight source values.
bool planLanes(LanePlan& plan, int sourceWidth, int width) {
    const int step = sampleStep(sourceWidth, width);
    plan.count = 0;
    for (int column = 0; column < width; column += kLanes) {
        // The last block ends on the last column, writing some of the block before again.
        const int first = std::min(column, width - kLanes);
        LaneBlock& block = plan.blocks[plan.count++];
        block.column = first;
        block.firstSource = sampleAt(first * step).index;
        for (int lane = 0; lane < kLanes; ++lane) {
            const Sample sample = sampleAt((first + lane) * step);
            const int left = sample.index - block.firstSource;
            // On a very narrow source the right neighbour of its last column is that column.
            const int right = std::min(sample.index + 1, sourceWidth - 1) - block.firstSource;
            if (right >= kLanes) {
                return false;
            }
            const bool leftIsLight = sample.weight < 8;
            block.lightColumn[lane] = leftIsLight ? left : right;
            block.heavyColumn[lane] = leftIsLight ? right : left;
            block.sampledColumn[lane] = left;
            const int light = leftIsLight ? sample.weight : 15 - sample.weight;
            block.columnFraction[lane] = static_cast<float>(light) / 15.0f;
        }
    }
    return true;
}

// One source row as the lanes read it: each channel a float clamped to 1..254, which is what
// the table's end patch does to 0 and 255, and the fourth byte in place. The tail pads a block's
// eight loads.
struct RowPlanes {
    alignas(32) std::array<std::array<float, kMostSourceColumns + kLanes>, 3> channels;
    alignas(32) std::array<std::int32_t, kMostSourceColumns + kLanes> fourth;
    int row = -1;
};

// Eight pixels from `x` on into the planes: the same as one at a time below.
[[gnu::target("avx2")]] void convertEight(RowPlanes& planes, int x, const std::uint8_t* pixels) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    for (int c = 0; c < 3; ++c) {
        __m256i channel =
            _mm256_and_si256(_mm256_srl_epi32(eight, _mm_cvtsi32_si128(8 * c)), byteMask);
        channel = _mm256_min_epi32(_mm256_max_epi32(channel, _mm256_set1_epi32(1)),
                                   _mm256_set1_epi32(254));
        _mm256_storeu_ps(planes.channels[c].data() + x, _mm256_cvtepi32_ps(channel));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.fourth.data() + x),
                        _mm256_andnot_si256(_mm256_set1_epi32(0x00FFFFFF), eight));
}

// The planes of source row `row`, kept by its parity: the two rows of a destination row never
// share a slot, and rows come in order, so each is converted once.
const RowPlanes& planesOf(std::array<RowPlanes, 2>& slots, const std::uint8_t* source,
                          int sourceWidth, int row) {
    RowPlanes& planes = slots[static_cast<std::size_t>(row & 1)];
    if (planes.row == row) {
        return planes;
    }
    const std::uint8_t* pixels = source + static_cast<std::ptrdiff_t>(row) * sourceWidth * 4;
    int x = 0;
    for (; x + kLanes <= sourceWidth; x += kLanes) {
        convertEight(planes, x, pixels + x * 4);
    }
    for (; x < sourceWidth; ++x) {
        const std::uint8_t* pixel = pixels + x * 4;
        for (int c = 0; c < 3; ++c) {
            planes.channels[c][x] = static_cast<float>(std::clamp<int>(pixel[c], 1, 254));
        }
        planes.fourth[x] = static_cast<std::int32_t>(static_cast<std::uint32_t>(pixel[3]) << 24);
    }
    for (int x = sourceWidth; x < sourceWidth + kLanes; ++x) {
        for (int c = 0; c < 3; ++c) {
            planes.channels[c][x] = 0.0f;
        }
        planes.fourth[x] = 0;
    }
    planes.row = row;
    return planes;
}

[[gnu::target("avx2")]] inline __m256i index(const std::array<std::int32_t, kLanes>& lanes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.data()));
}

// rnd(fraction x value - 0.5), as the table's entries were rounded.
[[gnu::target("avx2")]] inline __m256i rounded(__m256 fraction, __m256 value) {
    return _mm256_cvtps_epi32(_mm256_sub_ps(_mm256_mul_ps(fraction, value), _mm256_set1_ps(0.5f)));
}

// One destination row. The light row is the source row of weight i (below 8), the heavy one
// that of 15 - i; on a source row (i = 0) both are that row, and the light one's terms are 0.
[[gnu::target("avx2")]] void enlargeRow(const LanePlan& plan, const RowPlanes& light,
                                        const RowPlanes& heavy, int lightWeight, bool onSourceRow,
                                        std::uint8_t* out) {
    const __m256 rowFraction = _mm256_set1_ps(static_cast<float>(lightWeight) / 15.0f);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    for (int b = 0; b < plan.count; ++b) {
        const LaneBlock& block = plan.blocks[b];
        const __m256 columnFraction = _mm256_load_ps(block.columnFraction.data());
        // fx fy k - 0.5 in the table's order: (fx fy) k.
        const __m256 bothFraction = _mm256_mul_ps(columnFraction, rowFraction);
        const __m256i lightColumn = index(block.lightColumn);
        const __m256i heavyColumn = index(block.heavyColumn);
        const auto from = block.firstSource;
        __m256i pixels = _mm256_setzero_si256();
        if (onSourceRow) {
            const __m256i fourth =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heavy.fourth.data() + from));
            pixels = _mm256_permutevar8x32_epi32(fourth, index(block.sampledColumn));
        }
        for (int c = 0; c < 3; ++c) {
            const __m256 lightRow = _mm256_loadu_ps(light.channels[c].data() + from);
            const __m256 heavyRow = _mm256_loadu_ps(heavy.channels[c].data() + from);
            const __m256 a = _mm256_permutevar8x32_ps(lightRow, lightColumn);   // T[i][j]
            const __m256 b = _mm256_permutevar8x32_ps(lightRow, heavyColumn);   // T[i][15-j]
            const __m256 c3 = _mm256_permutevar8x32_ps(heavyRow, lightColumn);  // T[15-i][j]
            const __m256 d = _mm256_permutevar8x32_ps(heavyRow, heavyColumn);   // T[15-i][15-j]
            // l(a) + (m(b) - l(b)) + (o(c) - l(c)) + (d - m(d) - o(d) + l(d))
            __m256i sum = _mm256_sub_epi32(rounded(bothFraction, a), rounded(bothFraction, b));
            sum = _mm256_sub_epi32(sum, rounded(bothFraction, c3));
            sum = _mm256_add_epi32(sum, rounded(bothFraction, d));
            sum = _mm256_add_epi32(sum, rounded(rowFraction, b));
            sum = _mm256_sub_epi32(sum, rounded(rowFraction, d));
            sum = _mm256_add_epi32(sum, rounded(columnFraction, c3));
            sum = _mm256_sub_epi32(sum, rounded(columnFraction, d));
            sum = _mm256_add_epi32(sum, _mm256_cvttps_epi32(d));
            // The table's bytes add up modulo 256.
            sum = _mm256_and_si256(sum, byteMask);
            pixels = _mm256_or_si256(pixels, _mm256_sll_epi32(sum, _mm_cvtsi32_si128(8 * c)));
        }
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(block.column) * 4),
            pixels);
    }
}

}  // namespace

bool upscaleFrameLanes(ImageView source, std::uint8_t* destination, Rectangle area) {
    const int width = area.width;
    if (!numeric::hasAvx2() || !numeric::conversionRoundsToNearest() || width < kLanes ||
        width > kMostColumns || source.width < 1 || source.width > kMostSourceColumns) {
        return false;
    }
    LanePlan plan;
    if (!planLanes(plan, source.width, width)) {
        return false;
    }
    const int rowStep = sampleStep(source.height, area.height);
    std::array<RowPlanes, 2> slots;
    for (int y = 0; y < area.height; ++y) {
        const Sample row = sampleAt(y * rowStep);
        const RowPlanes& top = planesOf(slots, source.pixels, source.width, row.index);
        const bool onSourceRow = row.weight == 15;
        // On a source row the row below is not read.
        const RowPlanes& bottom =
            onSourceRow ? top : planesOf(slots, source.pixels, source.width, row.index + 1);
        const bool topIsLight = row.weight < 8;
        std::uint8_t* out =
            destination + (static_cast<std::ptrdiff_t>(area.y + y) * width + area.x) * 4;
        enlargeRow(plan, topIsLight ? top : bottom, topIsLight ? bottom : top,
                   topIsLight ? row.weight : 15 - row.weight, onSourceRow, out);
    }
    return true;
}

#else

bool upscaleFrameLanes(ImageView, std::uint8_t*, Rectangle) {
    return false;
}

#endif

}  // namespace display
