#include "platform/host/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc {

namespace {

// a + (b - a) * weight / 256 to the nearest on each 8-bit channel, red and blue in one product.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8;
    const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x8000) >> 8;
    return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

// A whole row of blends with one weight, four pixels at a time where the processor can.
void blendRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
              std::uint32_t* out, int width) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i second = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i first = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i half = _mm_set1_epi16(128);
    const auto mix = [&](__m128i left, __m128i right) {
        const __m128i sum =
            _mm_add_epi16(_mm_mullo_epi16(left, first), _mm_mullo_epi16(right, second));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i low = mix(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x) {
        out[x] = blend(a[x], b[x], weight);
    }
}

}  // namespace

// The enlargement is `multiple` times the source, the least whole multiple not smaller than the
// place. A linear sample at the centre of output pixel i lies between two of its texels, which
// belong to one source pixel but near a block's edge.
void SharpScaler::fillTaps(std::vector<Tap>& taps, int source, int place) {
    const int multiple = std::max(1, (place + source - 1) / source);
    const int enlarged = multiple * source;
    taps.resize(place);
    for (int i = 0; i < place; ++i) {
        const double at = (i + 0.5) * enlarged / place - 0.5;
        const double below = std::floor(at);
        const int texel = static_cast<int>(below);
        const int first = std::clamp(texel, 0, enlarged - 1) / multiple;
        const int second = std::clamp(texel + 1, 0, enlarged - 1) / multiple;
        const auto weight = static_cast<std::uint32_t>(std::lround((at - below) * 256.0));
        taps[i] = {first, second, first == second ? 0u : weight};
    }
}

void SharpScaler::scale(const Picture& picture, int width, int height, std::uint32_t* out,
                        int pitch) {
    if (picture.width != sourceWidth_ || width != width_) {
        fillTaps(columns_, picture.width, width);
    }
    if (picture.height != sourceHeight_ || height != height_) {
        fillTaps(rows_, picture.height, height);
    }
    sourceWidth_ = picture.width;
    sourceHeight_ = picture.height;
    width_ = width;
    height_ = height;
    wideRows_.resize(static_cast<std::size_t>(width) * picture.height);

    // A whole multiple across blends no columns: each is a copy of its source pixel.
    const bool columnsBlend = std::any_of(columns_.begin(), columns_.end(),
                                          [](const Tap& tap) { return tap.weight != 0; });
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* in = &picture.pixels[static_cast<std::size_t>(y) * picture.width];
        std::uint32_t* wide = &wideRows_[static_cast<std::size_t>(y) * width];
        if (columnsBlend) {
            for (int x = 0; x < width; ++x) {
                const Tap& tap = columns_[x];
                wide[x] = blend(in[tap.first], in[tap.second], tap.weight);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                wide[x] = in[columns_[x].first];
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        const Tap& tap = rows_[y];
        const std::uint32_t* first = &wideRows_[static_cast<std::size_t>(tap.first) * width];
        const std::uint32_t* second = &wideRows_[static_cast<std::size_t>(tap.second) * width];
        std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
        if (tap.weight == 0) {
            std::memcpy(row, first, static_cast<std::size_t>(width) * sizeof *row);
            continue;
        }
        blendRow(first, second, tap.weight, row, width);
    }
}

}  // namespace pc
