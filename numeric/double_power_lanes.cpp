// The quick stage of each function on four lanes with AVX2: the very steps of the scalar quick
// stage (numeric/double_powers_quick.h), so that each lane's value and its decision are the
// scalar one's; the scalar first path's reductions by 64-bit integer steps, the table's pairs of
// values by two-double loads (faster here than gathers). A group with a lane the quick stage does
// not decide, or whose argument needs one of the scalar function's other branches, goes wholly
// through the scalar function: about one group in 30 of the cube roots' arguments.
#include "numeric/double_power_lanes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numeric/cpu_features.h"
#include "numeric/double_lanes.h"
#include "numeric/double_powers.h"
#include "numeric/double_powers_quick.h"
#include "numeric/double_powers_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace numeric {

namespace {

// Lane by lane through the scalar function, out written only at the end as it may be x.
template <double (*Scalar)(double)>
[[gnu::noinline]] void plainLanes(const double* x, double* out) {
    double values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = Scalar(x[i]);
    }
    std::memcpy(out, values, sizeof values);
}

#if defined(__x86_64__)

using namespace double_powers;
using namespace double_powers_quick;

using double_lanes::bitsOf;
using double_lanes::Doubles;
using double_lanes::fromBits;
using double_lanes::magnitude;
using double_lanes::maskBits;
using double_lanes::roundedIfWithin;
using double_lanes::withoutLowBits;
using double_lanes::Words;
using Unsigned [[gnu::vector_size(32)]] = std::uint64_t;

static_assert(sizeof(Exp2Entry) == 3 * sizeof(double) && sizeof(Log2Entry) == 3 * sizeof(double));

constexpr std::int64_t bitsOf(double x) {
    return std::bit_cast<std::int64_t>(x);
}

// Fields `field` and `field + 1` of the three-double entries at the lanes' indices: each lane's
// pair loaded together, then the four pairs transposed.
struct FieldPair {
    Doubles first;
    Doubles second;
};

template <typename Entry>
[[gnu::target("avx2"), gnu::always_inline]] inline FieldPair pairsAt(const Entry* table,
                                                                     Words index, int field) {
    const double* t = reinterpret_cast<const double*>(table) + field;
    const __m256d even =
        _mm256_set_m128d(_mm_loadu_pd(t + 3 * index[2]), _mm_loadu_pd(t + 3 * index[0]));
    const __m256d odd =
        _mm256_set_m128d(_mm_loadu_pd(t + 3 * index[3]), _mm_loadu_pd(t + 3 * index[1]));
    return {_mm256_unpacklo_pd(even, odd), _mm256_unpackhi_pd(even, odd)};
}

// The quick stage's results on the lanes and, as bits (lane i as bit i), the lanes it decided.
struct Decided {
    Doubles value;
    unsigned lanes;
};

// roundedIfWithin on each lane, decided on the lanes `inside` the first path.
[[gnu::target("avx2"), gnu::always_inline]] inline Decided roundedOnLanes(
    const Approximation<Doubles>& y, Words inside) {
    Doubles rounded;
    const Words agree = roundedIfWithin(y.hi, y.lo, y.margin, rounded) & inside;
    return {rounded, maskBits(agree)};
}

// exp2Double's first path and reduceExp2, then exp2Quick and the scale by 2^exponent.
[[gnu::target("avx2"), gnu::always_inline]] inline Decided exp2OnLanes(const double* xs) {
    const Doubles x = _mm256_loadu_pd(xs);
    const Words magnitudeOfX = bitsOf(magnitude(x));
    const Words inside =
        (magnitudeOfX >= bitsOf(kExp2Least)) & (magnitudeOfX <= bitsOf(kExp2Greatest));
    const Doubles shifted = x + kExp2RoundingShift;
    // Unsigned, as the scalar step: off the first path the difference may pass the int64 range.
    const Unsigned k = reinterpret_cast<Unsigned>(bitsOf(shifted)) -
                       static_cast<std::uint64_t>(bitsOf(kExp2RoundingShift));
    const Doubles r = x - (shifted - kExp2RoundingShift);
    // 2^exponent, exponent = k >> 8 >= -1022 on the first path: k + 1023 * 256 is not negative.
    const Unsigned biased = k + (std::uint64_t{1023} << kExp2TableBits);
    const Doubles scale = fromBits(reinterpret_cast<Words>((biased >> kExp2TableBits) << 52));
    const FieldPair t =
        pairsAt(kExp2Table, reinterpret_cast<Words>(k & ((1u << kExp2TableBits) - 1)), 0);
    Decided d = roundedOnLanes(exp2Quick(t.first, t.second, r, magnitude(r)), inside);
    d.value *= scale;
    return d;
}

// log2Double's first path and locateLog2, then log2Quick.
[[gnu::target("avx2"), gnu::always_inline]] inline Decided log2OnLanes(const double* xs) {
    const Words bits = bitsOf(_mm256_loadu_pd(xs));
    // Positive normal: 2^52 <= bits < those of infinity, compared as signed (negatives below).
    const Words inside = (bits >= (std::int64_t{1} << 52)) & (bits < (std::int64_t{0x7ff} << 52));
    // Unsigned, as the scalar steps: off the first path the sums may pass the int64 range.
    const Unsigned unsignedBits = reinterpret_cast<Unsigned>(bits);
    const Unsigned offset = unsignedBits - kLog2Offset;
    // The arithmetic shift's exponent: offset + 2^62 is its exponent + 1024 times 2^52, neither
    // negative nor past 2^64 on the first path; 2^52 + (exponent + 1024) and the difference exact.
    const Unsigned biased = (offset + (std::uint64_t{1024} << 52)) >> 52;
    const Doubles exponent =
        fromBits(reinterpret_cast<Words>(biased) | bitsOf(0x1p52)) - (0x1p52 + 1024);
    // exponent << 52 is offset with its low 52 bits cleared.
    const Doubles z = fromBits(
        reinterpret_cast<Words>(unsignedBits - (offset & ~((std::uint64_t{1} << 52) - 1))));
    const Words index =
        reinterpret_cast<Words>((offset >> (52 - kLog2TableBits)) & ((1u << kLog2TableBits) - 1));
    const FieldPair entry = pairsAt(kLog2QuickTable, index, 0);
    const Doubles minusLog2Lo = pairsAt(kLog2QuickTable, index, 1).second;
    const Doubles zHi = withoutLowBits(z, kLog2CutBits);
    const Log2Sums<Doubles> y = log2Quick(exponent, entry.first, entry.second, minusLog2Lo, z, zHi);
    return roundedOnLanes(log2Approximation(y, magnitude(y.rest)), inside);
}

// The four lanes of the quick stage where it decides them all; otherwise, for the few groups
// with a lane it declines, all four through the scalar function.
template <Decided (*Quick)(const double*), double (*Scalar)(double)>
[[gnu::target("avx2")]] void onLanes(const double* x, double* out) {
    const Decided d = Quick(x);
    if (d.lanes == 15u) [[likely]] {
        _mm256_storeu_pd(out, d.value);
        return;
    }
    plainLanes<Scalar>(x, out);
}

#endif

}  // namespace

#if defined(__x86_64__)

namespace double_power_lanes_stages {

[[gnu::target("avx2")]] unsigned exp2QuickLanes(const double* x, double* out) {
    const Decided d = exp2OnLanes(x);
    _mm256_storeu_pd(out, d.value);
    return d.lanes;
}

[[gnu::target("avx2")]] unsigned log2QuickLanes(const double* x, double* out) {
    const Decided d = log2OnLanes(x);
    _mm256_storeu_pd(out, d.value);
    return d.lanes;
}

}  // namespace double_power_lanes_stages

#endif

void exp2DoubleLanes(const double* x, double* out) {
#if defined(__x86_64__)
    if (hasAvx2()) {
        return onLanes<exp2OnLanes, exp2Double>(x, out);
    }
#endif
    plainLanes<exp2Double>(x, out);
}

void log2DoubleLanes(const double* x, double* out) {
#if defined(__x86_64__)
    if (hasAvx2()) {
        return onLanes<log2OnLanes, log2Double>(x, out);
    }
#endif
    plainLanes<log2Double>(x, out);
}

}  // namespace numeric
