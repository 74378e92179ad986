#include "numeric/quadrant_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric/sine_cosine_tables.h"

namespace numeric {
namespace {

using Limb = std::uint64_t;  // holding 32 bits
constexpr Limb kLimbMask = 0xffffffff;
constexpr int kWindow = 9;  // words of 2/pi multiplied
constexpr int kProductLimbs = kWindow + 2;

// The 32 bits of the product whose lowest is bit `at` (bits below 0 read as zero).
Limb bitsAt(const Limb (&product)[kProductLimbs], int at) {
    const int index = at >= 0 ? at / 32 : -((31 - at) / 32);
    const int offset = at - index * 32;
    const auto limb = [&](int i) { return i >= 0 && i < kProductLimbs ? product[i] : Limb{0}; };
    const Limb low = limb(index) >> offset;
    const Limb high = offset == 0 ? 0 : limb(index + 1) << (32 - offset);
    return (low | high) & kLimbMask;
}

}  // namespace

ReducedArgument reduceExactly(double x) {
    using sine_cosine_tables::kTwoOverPiWords;
    // |x| = m 2^q with m an integer below 2^53.
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(x), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int q = exponent - 53;
    // Words before j0 add only multiples of 4 to x 2/pi, which leave k mod 4 alone.
    const int j0 = q < 34 ? 0 : (q - 34) / 32 + 1;

    // m times words j0 .. j0 + kWindow - 1, least significant limb first.
    Limb product[kProductLimbs] = {};
    const Limb mLimbs[2] = {m & kLimbMask, m >> 32};
    for (int a = 0; a < 2; ++a) {
        Limb carry = 0;
        for (int b = 0; b < kWindow; ++b) {
            const Limb sum =
                mLimbs[a] * kTwoOverPiWords[j0 + kWindow - 1 - b] + product[a + b] + carry;
            product[a + b] = sum & kLimbMask;
            carry = sum >> 32;
        }
        product[a + kWindow] = carry;
    }

    // The binary point lies above bit `point`; the top limb of `digits` holds k mod 4 in its two
    // high bits, then the fraction follows.
    const int point = 32 * (j0 + kWindow) - q;
    Limb digits[kProductLimbs];
    for (int t = 0; t < kProductLimbs; ++t) {
        digits[t] = bitsAt(product, point + 2 - 32 * (t + 1));
    }
    // Round to the nearest k: add a half, then the fraction less a half is r's share in [-1/2,
    // 1/2).
    constexpr Limb kHalf = Limb{1} << 29;
    digits[0] = (digits[0] + kHalf) & kLimbMask;
    const int quadrant = static_cast<int>(digits[0] >> 30);
    const bool negative = (digits[0] & kHalf) == 0;
    digits[0] &= kHalf - 1;
    if (negative) {  // magnitude = half - fraction = complement + 1
        Limb carry = 1;
        for (int t = kProductLimbs - 1; t >= 0; --t) {
            const Limb complement = (t == 0 ? kHalf - 1 : kLimbMask) & ~digits[t];
            digits[t] = (complement + carry) & kLimbMask;
            carry = (complement + carry) >> 32;
        }
    }

    // The first five limbs from the leading non-zero one: at least 129 bits.
    int first = 0;
    while (first < kProductLimbs && digits[first] == 0) {
        ++first;
    }
    DoubleDouble fraction{0.0, 0.0};
    for (int t = std::min(first + 4, kProductLimbs - 1); t >= first; --t) {
        fraction = add(fraction, std::ldexp(static_cast<double>(digits[t]), -30 - 32 * t));
    }
    DoubleDouble r = multiply(fraction, sine_cosine_tables::kHalfPi);
    if (negative != (x < 0)) {
        r = {-r.hi, -r.lo};
    }
    return {x < 0 ? (4 - quadrant) & 3 : quadrant, r};
}

}  // namespace numeric
