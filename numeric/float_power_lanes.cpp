// The lanes follow float_powers.cpp operation by operation, every double rounded where the scalar
// code rounds it, so that each lane's bits are the scalar function's by construction; the scalar
// branches for special values become selects over all lanes, but for the rare subnormal
// argument of log2, behind a branch. AVX2 takes the eight floats as two halves of four doubles,
// SSE2 four floats at a time as two pairs.
#include "numeric/float_power_lanes.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "numeric/cpu_features.h"
#include "numeric/float_power_lanes_widths.h"
#include "numeric/float_powers.h"
#include "numeric/float_powers_tables.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace numeric {
namespace {

using namespace float_powers;

// A vector of doubles for each half of the lanes.
template <typename Doubles>
struct Halves {
    Doubles low;
    Doubles high;
};

// log2's table entries for the lanes.
template <typename Doubles>
struct LogLanes {
    Halves<Doubles> invc;
    Halves<Doubles> logc;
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
    // The doubles of all the lanes, in two registers.
    using AllDoubles [[gnu::vector_size(kWidth * 8)]] = double;
};

// `value` where `mask` is set, `other` elsewhere.
template <typename Vector, typename Mask>
[[gnu::always_inline]] inline Vector select(Mask mask, Vector value, Vector other) {
    return reinterpret_cast<Vector>((reinterpret_cast<Mask>(value) & mask) |
                                    (reinterpret_cast<Mask>(other) & ~mask));
}

// Whether any lane of a comparison's mask is set: the sign bits of each four at once.
template <typename Mask>
[[gnu::always_inline]] inline bool anySet(Mask mask) {
    if constexpr (sizeof mask == 32) {
        return anySet(__builtin_shufflevector(mask, mask, 0, 1, 2, 3) |
                      __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
    } else {
        return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
    }
}

// The doubles of the lanes in two halves, and the floats nearest two halves' doubles. All the
// lanes are converted at once, to and from a vector twice the size, as the compiler makes one
// instruction of each half that way and several of a half converted alone.
template <typename Vector>
[[gnu::always_inline]] inline auto doublesOf(Vector x) {
    using AllDoubles = typename Lanes<sizeof x / 4>::AllDoubles;
    using Doubles = typename Lanes<sizeof x / 4>::Doubles;
    const AllDoubles all = __builtin_convertvector(x, AllDoubles);
    if constexpr (sizeof x == 32) {
        return Halves<Doubles>{__builtin_shufflevector(all, all, 0, 1, 2, 3),
                               __builtin_shufflevector(all, all, 4, 5, 6, 7)};
    } else {
        return Halves<Doubles>{__builtin_shufflevector(all, all, 0, 1),
                               __builtin_shufflevector(all, all, 2, 3)};
    }
}

template <typename Doubles>
[[gnu::always_inline]] inline auto floatsOf(Doubles low, Doubles high) {
    using Floats = typename Lanes<sizeof low / 4>::Floats;
    if constexpr (sizeof low == 32) {
        return __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7),
                                       Floats);
    } else {
        return __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3), Floats);
    }
}

// Each lane's table entries, read one by one into the register (measured faster than AVX2's
// gathers): 2^(k/32)'s bits less k's exponent part, and log2's 1/c and log2(c).
template <typename Wide>
[[gnu::always_inline]] inline Wide expTableBits(Wide ki) {
    if constexpr (sizeof ki == 32) {
        return Wide{kExpTable[ki[0] % kExpEntries], kExpTable[ki[1] % kExpEntries],
                    kExpTable[ki[2] % kExpEntries], kExpTable[ki[3] % kExpEntries]};
    } else {
        return Wide{kExpTable[ki[0] % kExpEntries], kExpTable[ki[1] % kExpEntries]};
    }
}

template <typename Ints>
[[gnu::always_inline]] inline auto logEntries(Ints i) {
    using Doubles = typename Lanes<sizeof i / 4>::Doubles;
    const auto invc = [i](int lane) { return kLogTable[i[lane]].invc; };
    const auto logc = [i](int lane) { return kLogTable[i[lane]].logc; };
    if constexpr (sizeof i == 32) {
        return LogLanes<Doubles>{{Doubles{invc(0), invc(1), invc(2), invc(3)},
                                  Doubles{invc(4), invc(5), invc(6), invc(7)}},
                                 {Doubles{logc(0), logc(1), logc(2), logc(3)},
                                  Doubles{logc(4), logc(5), logc(6), logc(7)}}};
    } else {
        return LogLanes<Doubles>{{Doubles{invc(0), invc(1)}, Doubles{invc(2), invc(3)}},
                                 {Doubles{logc(0), logc(1)}, Doubles{logc(2), logc(3)}}};
    }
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
    const auto xd = doublesOf(x);
    const Floats y = floatsOf(exp2Half(xd.low), exp2Half(xd.high));
    // The scalar function's branches for |x| >= 128 and NaN (from -150 to -128 it goes on as
    // above), their values made beside the lanes' and chosen by one select at the end.
    const Floats special = select(x != x, x + x, select(x >= 128.0f, Floats{} + kInf, Floats{}));
    return select((x <= -150.0f) | (x >= 128.0f) | (x != x), special, y);
}

template <typename Doubles>
[[gnu::always_inline]] inline Doubles log2Half(Doubles z, Doubles k, Doubles invc, Doubles logc) {
    const Doubles r = z * invc - 1.0;
    const Doubles y0 = logc + k;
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
    // A subnormal made normal, as the scalar function does; rare enough for a branch around it.
    const Ints subnormal = (bits > 0) & (bits < 0x00800000);
    Bits ix = reinterpret_cast<Bits>(bits);
    if (anySet(subnormal)) [[unlikely]] {
        // Unsigned, as the scalar step: the bits of -0 less 23 << 23 pass the int32 range.
        const Bits rescaled = reinterpret_cast<Bits>(x * 0x1p23f) - (23u << 23);
        ix = select(subnormal, rescaled, ix);
    }
    const Bits tmp = ix - kLogOffset;
    const Ints i = reinterpret_cast<Ints>((tmp >> (23 - kLogTableBits)) % kLogEntries);
    const Bits top = tmp & 0xff800000;
    const Floats z = reinterpret_cast<Floats>(ix - top);
    const Ints k = reinterpret_cast<Ints>(tmp) >> 23;
    const auto [invc, logc] = logEntries(i);
    const auto zd = doublesOf(z);
    const auto kd = doublesOf(k);
    const Floats y = floatsOf(log2Half(zd.low, kd.low, invc.low, logc.low),
                              log2Half(zd.high, kd.high, invc.high, logc.high));
    // The scalar function's branches for negative numbers, NaN, zeros, infinity and exactly 1,
    // their values made beside the lanes' and chosen by one select at the end.
    const Ints notANumber = (bits < 0) | (magnitude > 0x7f800000);
    const Floats special =
        select(magnitude == 0, Floats{} - kInf,
               select(notANumber, Floats{} + std::numeric_limits<float>::quiet_NaN(),
                      select(bits == 0x7f800000, Floats{} + kInf, Floats{})));
    return select(notANumber | (magnitude == 0x7f800000) | (magnitude == 0) | (bits == 0x3f800000),
                  special, y);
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

[[gnu::target("avx2")]] void exp2OnEightLanes(const float* x, float* out) {
    exp2Lanes<8>(x, out);
}
[[gnu::target("avx2")]] void log2OnEightLanes(const float* x, float* out) {
    log2Lanes<8>(x, out);
}
[[gnu::target("avx2")]] void powerOnEightLanes(const float* exponent, const float* base,
                                               float* out) {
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
