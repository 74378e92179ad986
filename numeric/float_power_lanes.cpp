// The lanes follow float_powers.cpp operation by operation, every double rounded where the scalar
// code rounds it, so that each lane's bits are the scalar function's by construction; the scalar
// branches for special values become selects over all lanes. AVX2 takes the eight floats as two
// halves of four doubles, SSE2 four floats at a time as two pairs.
#include "numeric/float_power_lanes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numeric/cpu_features.h"
#include "numeric/float_power_lanes_widths.h"
#include "numeric/float_powers.h"
#include "numeric/float_powers_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace numeric {
namespace {

using namespace float_powers;

// log2's table entries for the lanes, in two halves.
template <typename Doubles>
struct LogLanes {
    Doubles invc[2];
    Doubles logc[2];
};

void exp2Plain(const float* x, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = exp2Float(x[i]);
    }
}

void log2Plain(const float* x, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = log2Float(x[i]);
    }
}

void powerPlain(const float* exponent, const float* base, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = exp2Float(exponent[i] * log2Float(base[i]));
    }
}

#if defined(__x86_64__)

constexpr float kInf = std::numeric_limits<float>::infinity();

// kWidth floats, or half as many doubles, in one register.
template <int kWidth>
struct Lanes {
    using Floats [[gnu::vector_size(kWidth * 4)]] = float;
    using Bits [[gnu::vector_size(kWidth * 4)]] = std::uint32_t;
    using Ints [[gnu::vector_size(kWidth * 4)]] = std::int32_t;
    using Doubles [[gnu::vector_size(kWidth * 4)]] = double;
    using Wide [[gnu::vector_size(kWidth * 4)]] = std::uint64_t;
};
using Four = Lanes<4>;
using Eight = Lanes<8>;

// `value` where `mask` is set, `other` elsewhere.
template <typename Vector, typename Mask>
[[gnu::always_inline]] inline Vector select(Mask mask, Vector value, Vector other) {
    return reinterpret_cast<Vector>((reinterpret_cast<Mask>(value) & mask) |
                                    (reinterpret_cast<Mask>(other) & ~mask));
}

// The doubles of the low (kHalf 0) or high half of the lanes, and the floats nearest two halves'
// doubles: one conversion instruction each, where the compiler's own conversions take several.
template <int kHalf>
[[gnu::always_inline]] inline Four::Doubles doublesOf(Four::Floats x) {
    return _mm_cvtps_pd(kHalf == 0 ? x : _mm_movehl_ps(x, x));
}
template <int kHalf>
[[gnu::always_inline]] inline Four::Doubles doublesOf(Four::Ints x) {
    const __m128i half = reinterpret_cast<__m128i>(x);
    return _mm_cvtepi32_pd(kHalf == 0 ? half : _mm_unpackhi_epi64(half, half));
}
[[gnu::always_inline]] inline Four::Floats floatsOf(Four::Doubles low, Four::Doubles high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

template <int kHalf>
[[gnu::target("avx2")]] inline Eight::Doubles doublesOf(Eight::Floats x) {
    return _mm256_cvtps_pd(_mm256_extractf128_ps(x, kHalf));
}
template <int kHalf>
[[gnu::target("avx2")]] inline Eight::Doubles doublesOf(Eight::Ints x) {
    return _mm256_cvtepi32_pd(_mm256_extracti128_si256(reinterpret_cast<__m256i>(x), kHalf));
}
[[gnu::target("avx2")]] inline Eight::Floats floatsOf(Eight::Doubles low, Eight::Doubles high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high),
                                1);
}

// Each lane's table entries, read one by one into the register (measured faster than AVX2's
// gathers): 2^(k/32)'s bits less k's exponent part, and log2's 1/c and log2(c) for the lanes of
// one half.
template <typename Wide>
[[gnu::always_inline]] inline Wide expTableBits(Wide ki) {
    if constexpr (sizeof ki == 32) {
        return Wide{kExpTable[ki[0] % kExpEntries], kExpTable[ki[1] % kExpEntries],
                    kExpTable[ki[2] % kExpEntries], kExpTable[ki[3] % kExpEntries]};
    } else {
        return Wide{kExpTable[ki[0] % kExpEntries], kExpTable[ki[1] % kExpEntries]};
    }
}

[[gnu::always_inline]] inline LogLanes<Four::Doubles> logEntries(Four::Ints i) {
    LogLanes<Four::Doubles> lanes;
    for (int half = 0; half < 2; ++half) {
        const LogEntry& a = kLogTable[i[2 * half]];
        const LogEntry& b = kLogTable[i[2 * half + 1]];
        lanes.invc[half] = Four::Doubles{a.invc, b.invc};
        lanes.logc[half] = Four::Doubles{a.logc, b.logc};
    }
    return lanes;
}

// AVX2 reads log2's table for all eight lanes at once as the low and the high 32 bits of its
// doubles, eight of either in a register, each picked by a lane permutation.
struct alignas(32) LogTableWords {
    std::uint32_t invcLow[kLogEntries];
    std::uint32_t invcHigh[kLogEntries];
    std::uint32_t logcLow[kLogEntries];
    std::uint32_t logcHigh[kLogEntries];
};
constexpr LogTableWords kLogTableWords = [] {
    LogTableWords words{};
    for (int i = 0; i < kLogEntries; ++i) {
        const auto invc = std::bit_cast<std::uint64_t>(kLogTable[i].invc);
        const auto logc = std::bit_cast<std::uint64_t>(kLogTable[i].logc);
        words.invcLow[i] = static_cast<std::uint32_t>(invc);
        words.invcHigh[i] = static_cast<std::uint32_t>(invc >> 32);
        words.logcLow[i] = static_cast<std::uint32_t>(logc);
        words.logcHigh[i] = static_cast<std::uint32_t>(logc >> 32);
    }
    return words;
}();

// Each lane's word of the sixteen; `upper` has the sign bit set in the lanes of entries 8 to 15.
[[gnu::target("avx2")]] inline __m256 wordOf(const std::uint32_t* words, __m256i at, __m256 upper) {
    const __m256 first = _mm256_load_ps(reinterpret_cast<const float*>(words));
    const __m256 last = _mm256_load_ps(reinterpret_cast<const float*>(words + 8));
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(first, at), _mm256_permutevar8x32_ps(last, at),
                            upper);
}

// The doubles of the lanes' low and high words, in two halves of four.
[[gnu::target("avx2")]] inline void doublesOfWords(__m256 low, __m256 high,
                                                   Eight::Doubles* halves) {
    const __m256d lanes0145 = _mm256_castps_pd(_mm256_unpacklo_ps(low, high));
    const __m256d lanes2367 = _mm256_castps_pd(_mm256_unpackhi_ps(low, high));
    halves[0] = _mm256_permute2f128_pd(lanes0145, lanes2367, 0x20);
    halves[1] = _mm256_permute2f128_pd(lanes0145, lanes2367, 0x31);
}

[[gnu::target("avx2")]] inline LogLanes<Eight::Doubles> logEntries(Eight::Ints i) {
    const __m256i at = reinterpret_cast<__m256i>(i);
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(at, 31 - (kLogTableBits - 1)));
    LogLanes<Eight::Doubles> lanes;
    doublesOfWords(wordOf(kLogTableWords.invcLow, at, upper),
                   wordOf(kLogTableWords.invcHigh, at, upper), lanes.invc);
    doublesOfWords(wordOf(kLogTableWords.logcLow, at, upper),
                   wordOf(kLogTableWords.logcHigh, at, upper), lanes.logc);
    return lanes;
}

template <typename Doubles>
[[gnu::always_inline]] inline Doubles exp2Half(Doubles xd) {
    using Wide = typename Lanes<sizeof xd / 4>::Wide;
    Doubles kd = xd + kExpShift;
    const Wide ki = reinterpret_cast<Wide>(kd);
    kd -= kExpShift;  // k/32
    const Doubles r = xd - kd;
    const Wide t = expTableBits(ki) + (ki << (52 - kExpTableBits));
    const Doubles s = reinterpret_cast<Doubles>(t);
    const Doubles z = kExpPoly[0] * r + kExpPoly[1];
    const Doubles r2 = r * r;
    Doubles y = kExpPoly[2] * r + 1.0;
    y = z * r2 + y;
    return y * s;
}

template <typename Floats>
[[gnu::always_inline]] inline Floats exp2OnLanes(Floats x) {
    const Floats y = floatsOf(exp2Half(doublesOf<0>(x)), exp2Half(doublesOf<1>(x)));
    // The scalar function's branches for |x| >= 128 and NaN; from -150 to -128 it goes on as above.
    Floats out = select(x <= -150.0f, Floats{}, y);
    out = select(x >= 128.0f, Floats{} + kInf, out);
    return select(x != x, x + x, out);
}

template <int kHalf, typename Floats, typename Ints, typename Entries>
[[gnu::always_inline]] inline auto log2Half(Floats z, Ints k, const Entries& entries) {
    using Doubles = decltype(doublesOf<kHalf>(z));
    const Doubles invc = entries.invc[kHalf];
    const Doubles logc = entries.logc[kHalf];
    const Doubles r = doublesOf<kHalf>(z) * invc - 1.0;
    const Doubles y0 = logc + doublesOf<kHalf>(k);
    const Doubles r2 = r * r;
    Doubles y = kLogPoly[1] * r + kLogPoly[2];
    y = kLogPoly[0] * r2 + y;
    const Doubles p = kLogPoly[3] * r + y0;
    return y * r2 + p;
}

template <typename Floats>
[[gnu::always_inline]] inline Floats log2OnLanes(Floats x) {
    using Bits = typename Lanes<sizeof x / 4>::Bits;
    using Ints = typename Lanes<sizeof x / 4>::Ints;
    const Ints bits = reinterpret_cast<Ints>(x);
    const Ints magnitude = bits & 0x7fffffff;
    // A subnormal made normal, as the scalar function does.
    const Ints rescaled = reinterpret_cast<Ints>(x * 0x1p23f) - (23 << 23);
    const Bits ix =
        reinterpret_cast<Bits>(select((bits > 0) & (bits < 0x00800000), rescaled, bits));
    const Bits tmp = ix - kLogOffset;
    const Ints i = reinterpret_cast<Ints>((tmp >> (23 - kLogTableBits)) % kLogEntries);
    const Bits top = tmp & 0xff800000;
    const Floats z = reinterpret_cast<Floats>(ix - top);
    const Ints k = reinterpret_cast<Ints>(tmp) >> 23;
    const auto entries = logEntries(i);
    const Floats y = floatsOf(log2Half<0>(z, k, entries), log2Half<1>(z, k, entries));
    // The scalar function's branches for negative numbers, NaN, zeros, infinity and exactly 1.
    Floats out = select((bits < 0) | (magnitude > 0x7f800000),
                        Floats{} + std::numeric_limits<float>::quiet_NaN(), y);
    out = select(magnitude == 0, Floats{} - kInf, out);
    out = select(bits == 0x7f800000, Floats{} + kInf, out);
    return select(bits == 0x3f800000, Floats{}, out);
}

template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats loaded(const float* from) {
    typename Lanes<kWidth>::Floats lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <int kWidth, typename Floats>
[[gnu::always_inline]] inline void store(float* to, Floats lanes) {
    std::memcpy(to, &lanes, sizeof lanes);
}

template <int kWidth>
[[gnu::always_inline]] inline void exp2Lanes(const float* x, float* out) {
    for (int at = 0; at < 8; at += kWidth) {
        store<kWidth>(out + at, exp2OnLanes(loaded<kWidth>(x + at)));
    }
}

template <int kWidth>
[[gnu::always_inline]] inline void log2Lanes(const float* x, float* out) {
    for (int at = 0; at < 8; at += kWidth) {
        store<kWidth>(out + at, log2OnLanes(loaded<kWidth>(x + at)));
    }
}

template <int kWidth>
[[gnu::always_inline]] inline void powerLanes(const float* exponent, const float* base,
                                              float* out) {
    for (int at = 0; at < 8; at += kWidth) {
        const auto logs = log2OnLanes(loaded<kWidth>(base + at));
        store<kWidth>(out + at, exp2OnLanes(loaded<kWidth>(exponent + at) * logs));
    }
}

void exp2OnFourLanes(const float* x, float* out) {
    exp2Lanes<4>(x, out);
}
void log2OnFourLanes(const float* x, float* out) {
    log2Lanes<4>(x, out);
}
void powerOnFourLanes(const float* exponent, const float* base, float* out) {
    powerLanes<4>(exponent, base, out);
}

[[gnu::target("avx2"), gnu::flatten]] void exp2OnEightLanes(const float* x, float* out) {
    exp2Lanes<8>(x, out);
}
[[gnu::target("avx2"), gnu::flatten]] void log2OnEightLanes(const float* x, float* out) {
    log2Lanes<8>(x, out);
}
[[gnu::target("avx2"), gnu::flatten]] void powerOnEightLanes(const float* exponent,
                                                             const float* base, float* out) {
    powerLanes<8>(exponent, base, out);
}

#endif

}  // namespace

FloatPowerLanes floatPowerLanesOfWidth(int width) {
#if defined(__x86_64__)
    if (width >= 8 && hasAvx2()) {
        return {exp2OnEightLanes, log2OnEightLanes, powerOnEightLanes};
    }
    if (width >= 4) {
        return {exp2OnFourLanes, log2OnFourLanes, powerOnFourLanes};
    }
#else
    static_cast<void>(width);
#endif
    return {exp2Plain, log2Plain, powerPlain};
}

namespace {

const FloatPowerLanes& widest() {
    static const FloatPowerLanes lanes = floatPowerLanesOfWidth(8);
    return lanes;
}

}  // namespace

void exp2FloatLanes(const float* x, float* out) {
    widest().exp2(x, out);
}

void log2FloatLanes(const float* x, float* out) {
    widest().log2(x, out);
}

void powerFloatLanes(const float* exponent, const float* base, float* out) {
    widest().power(exponent, base, out);
}

}  // namespace numeric
