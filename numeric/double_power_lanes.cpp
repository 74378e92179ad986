// The quick stage of each function on four lanes with AVX2: the scalar quick stage's double
// operations in its order, none fused, so that each lane's value and its decision are the scalar
// one's; the table index and the exponent by 64-bit integer steps, the table's pairs of values by
// two-double loads (faster here than gathers). A group with a lane it does not decide, or whose
// argument needs one of the scalar function's special branches, goes wholly through the scalar
// function: about one group in 25 of the cube roots' arguments.
#include "numeric/double_power_lanes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numeric/cpu_features.h"
#include "numeric/double_powers.h"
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

static_assert(sizeof(Exp2Entry) == 3 * sizeof(double) && sizeof(Log2Entry) == 3 * sizeof(double));

constexpr std::int64_t bitsOf(double x) {
    return std::bit_cast<std::int64_t>(x);
}

[[gnu::target("avx2")]] inline __m256d broadcast(double x) {
    return _mm256_set1_pd(x);
}

[[gnu::target("avx2")]] inline __m256i broadcast(std::int64_t x) {
    return _mm256_set1_epi64x(x);
}

[[gnu::target("avx2")]] inline __m256d add(__m256d a, __m256d b) {
    return _mm256_add_pd(a, b);
}

[[gnu::target("avx2")]] inline __m256d subtract(__m256d a, __m256d b) {
    return _mm256_sub_pd(a, b);
}

[[gnu::target("avx2")]] inline __m256d multiply(__m256d a, __m256d b) {
    return _mm256_mul_pd(a, b);
}

// a + r b, as the series write their pairs of terms.
[[gnu::target("avx2")]] inline __m256d plusTimes(double a, __m256d r, double b) {
    return add(broadcast(a), multiply(r, broadcast(b)));
}

[[gnu::target("avx2")]] inline __m256d magnitude(__m256d x) {
    return _mm256_andnot_pd(broadcast(-0.0), x);
}

// withoutLowBits on each lane.
[[gnu::target("avx2")]] inline __m256d withoutLowBitsLanes(__m256d x, int count) {
    return _mm256_and_pd(x, _mm256_castsi256_pd(broadcast(~((std::int64_t{1} << count) - 1))));
}

// Fields `field` and `field + 1` of the three-double entries at the lanes' indices: each lane's
// pair loaded together, then the four pairs transposed.
struct FieldPair {
    __m256d first;
    __m256d second;
};

template <typename Entry>
[[gnu::target("avx2")]] inline FieldPair pairsAt(const Entry* table, __m256i index, int field) {
    alignas(32) std::int64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const double* t = reinterpret_cast<const double*>(table) + field;
    const __m256d even = _mm256_set_m128d(_mm_loadu_pd(t + 3 * at[2]), _mm_loadu_pd(t + 3 * at[0]));
    const __m256d odd = _mm256_set_m128d(_mm_loadu_pd(t + 3 * at[3]), _mm_loadu_pd(t + 3 * at[1]));
    return {_mm256_unpacklo_pd(even, odd), _mm256_unpackhi_pd(even, odd)};
}

// roundedIfWithin on each lane: the rounded value where both ends agree, and where they do.
struct Rounded {
    __m256d value;
    __m256d agree;
};

[[gnu::target("avx2")]] inline Rounded roundedIfWithinLanes(__m256d hi, __m256d lo,
                                                            __m256d margin) {
    const __m256d up = add(hi, add(lo, margin));
    const __m256d down = add(hi, subtract(lo, margin));
    return {up, _mm256_cmp_pd(up, down, _CMP_EQ_OQ)};
}

// The quick stage's results on the lanes and, as bits (lane i as bit i), the lanes it decided.
struct Decided {
    __m256d value;
    unsigned lanes;
};

// The lanes of `rounded` that agree, but for those `outside` the stage's path.
[[gnu::target("avx2")]] inline Decided decided(__m256d value, const Rounded& rounded,
                                               __m256i outside) {
    return {value, static_cast<unsigned>(_mm256_movemask_pd(
                       _mm256_andnot_pd(_mm256_castsi256_pd(outside), rounded.agree)))};
}

// exp2Double's first path and reduceExp2, then exp2Quick and the scale by 2^exponent.
[[gnu::target("avx2")]] inline Decided exp2OnLanes(const double* xs) {
    const __m256d x = _mm256_loadu_pd(xs);
    const __m256i absBits = _mm256_castpd_si256(magnitude(x));
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi64(broadcast(bitsOf(0x1p-60)), absBits),
                                            _mm256_cmpgt_epi64(absBits, broadcast(bitsOf(1022.0))));

    const __m256d shift = broadcast(0x1.8p52 / (1 << kExp2TableBits));
    const __m256d shifted = add(x, shift);
    const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(shifted), _mm256_castpd_si256(shift));
    const __m256d r = subtract(x, subtract(shifted, shift));
    const __m256i index = _mm256_and_si256(k, broadcast(std::int64_t{(1 << kExp2TableBits) - 1}));
    // 2^exponent, exponent = k >> 8 >= -1022 on this path: k + 1023 * 256 is not negative.
    const __m256i scaleBits = _mm256_slli_epi64(
        _mm256_srli_epi64(_mm256_add_epi64(k, broadcast(std::int64_t{1023} << kExp2TableBits)),
                          kExp2TableBits),
        52);

    const auto [hi, mid] = pairsAt(kExp2Table, index, 0);
    const __m256d rSquare = multiply(r, r);
    const __m256d p =
        add(multiply(r, broadcast(kExp2Quick[0])),
            multiply(rSquare, add(plusTimes(kExp2Quick[1], r, kExp2Quick[2]),
                                  multiply(rSquare, plusTimes(kExp2Quick[3], r, kExp2Quick[4])))));
    const __m256d lo = add(multiply(hi, p), add(mid, multiply(mid, p)));
    const __m256d margin =
        multiply(hi, add(multiply(broadcast(0x1.7p-51), magnitude(r)), broadcast(0x1p-66)));
    const Rounded rounded = roundedIfWithinLanes(hi, lo, margin);
    return decided(multiply(rounded.value, _mm256_castsi256_pd(scaleBits)), rounded, outside);
}

// log2Double's first path and locateLog2, then log2Quick.
[[gnu::target("avx2")]] inline Decided log2OnLanes(const double* xs) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs));
    // Positive normal: 2^52 <= bits < those of infinity, compared as signed (negatives below).
    const __m256i outside =
        _mm256_or_si256(_mm256_cmpgt_epi64(broadcast(std::int64_t{1} << 52), bits),
                        _mm256_cmpgt_epi64(bits, broadcast(bitsOf(0x1.fffffffffffffp1023))));

    const __m256i offset =
        _mm256_sub_epi64(bits, broadcast(static_cast<std::int64_t>(kLog2Offset)));
    // The arithmetic shift's exponent: offset + 2^62 is its exponent + 1024 times 2^52, neither
    // negative nor past 2^64 on this path; 2^52 + (exponent + 1024) and the difference exact.
    const __m256i biased =
        _mm256_srli_epi64(_mm256_add_epi64(offset, broadcast(std::int64_t{1024} << 52)), 52);
    const __m256d exponent =
        subtract(_mm256_castsi256_pd(_mm256_or_si256(biased, broadcast(bitsOf(0x1p52)))),
                 broadcast(0x1p52 + 1024));
    // exponent << 52 is offset with its low 52 bits cleared.
    const __m256d z = _mm256_castsi256_pd(
        _mm256_sub_epi64(bits, _mm256_and_si256(offset, broadcast(-(std::int64_t{1} << 52)))));
    const __m256i index = _mm256_and_si256(_mm256_srli_epi64(offset, 52 - kLog2TableBits),
                                           broadcast(std::int64_t{(1 << kLog2TableBits) - 1}));

    const auto [inverse, minusLog2Hi] = pairsAt(kLog2QuickTable, index, 0);
    const __m256d minusLog2Lo = pairsAt(kLog2QuickTable, index, 1).second;
    const __m256d roundingShift = broadcast(0x1.8p28);
    const __m256d zHi = withoutLowBitsLanes(z, 8);
    const __m256d zLo = subtract(z, zHi);
    const __m256d r = add(subtract(multiply(zHi, inverse), broadcast(1.0)), multiply(zLo, inverse));
    const __m256d r1 = subtract(add(r, roundingShift), roundingShift);
    const __m256d rest = add(multiply(subtract(r, r1), broadcast(kInverseLn2Short)),
                             multiply(r, broadcast(kInverseLn2Rest)));
    const __m256d rSquare = multiply(r, r);
    const __m256d rFourth = multiply(rSquare, rSquare);
    const __m256d q = multiply(
        rSquare,
        add(add(plusTimes(kLog2Quick[0], r, kLog2Quick[1]),
                multiply(rSquare, plusTimes(kLog2Quick[2], r, kLog2Quick[3]))),
            multiply(rFourth, add(plusTimes(kLog2Quick[4], r, kLog2Quick[5]),
                                  multiply(rSquare, plusTimes(kLog2Quick[6], r, kLog2Quick[7]))))));
    const __m256d hi = add(add(exponent, minusLog2Hi), multiply(r1, broadcast(kInverseLn2Short)));
    const __m256d lo = add(add(minusLog2Lo, rest), q);
    const __m256d margin =
        add(multiply(broadcast(0x1p-50), add(rSquare, magnitude(rest))), broadcast(0x1p-75));
    const Rounded rounded = roundedIfWithinLanes(hi, lo, margin);
    return decided(rounded.value, rounded, outside);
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

// Asked once in this file, as every call of the lanes asks.
[[gnu::always_inline]] inline bool avx2() {
    static const bool has = hasAvx2();
    return has;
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
    if (avx2()) {
        return onLanes<exp2OnLanes, exp2Double>(x, out);
    }
#endif
    plainLanes<exp2Double>(x, out);
}

void log2DoubleLanes(const double* x, double* out) {
#if defined(__x86_64__)
    if (avx2()) {
        return onLanes<log2OnLanes, log2Double>(x, out);
    }
#endif
    plainLanes<log2Double>(x, out);
}

}  // namespace numeric
