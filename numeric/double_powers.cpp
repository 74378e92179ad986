// Both functions try a quick approximation first, its series in plain double, with a proven
// bound on its error, and round it when every value within that bound rounds the same way (all
// but about 1 input in 100 for exp2, fewer for log2 away from 1); then a fast one carried as a
// double-double (all but about 1 input in 6000 for log2, 1 in 20000 for exp2); otherwise a
// double-double evaluation good to about 2^-102 decides. Without fused multiply-adds, the exact
// products come from factors short enough for their product to fit a double: the table's values and
// ln 2 cut to 26 and 14 bits, the argument masked to its top bits. The tables and coefficients come
// from tools/numeric/double_powers_tables.py.
#include "numeric/double_powers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/double_double.h"
#include "numeric/double_powers_quick.h"
#include "numeric/double_powers_tables.h"

namespace numeric {

namespace {

using namespace double_powers;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPreciseError = 0x1p-100;
constexpr std::uint64_t kSmallestNormal = std::uint64_t{1} << 52;
constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7ff} << 52;

double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

constexpr std::uint64_t bitsOf(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// 2^e for e in [-1022, 1023].
double powerOfTwo(std::int64_t e) {
    return fromBits(static_cast<std::uint64_t>(e + 1023) << 52);
}

double rounded(DoubleDouble y, double relativeError) {
    return roundedIfSure(y, relativeError).value_or(y.hi + y.lo);
}

// ---- 2^x = 2^exponent * 2^(j / 256) * 2^r, |r| <= 2^-9 ----

struct Exp2Reduced {
    const Exp2Entry* table;  // 2^(j / 256)
    double r;
    std::int64_t exponent;
};

// For |x| < 2^43: x rounded to a multiple k/256 by the shift, and r = x - k/256 exact (x and
// k/256 lie within a factor of 2 of each other, or k is 0).
Exp2Reduced reduceExp2(double x) {
    constexpr double kRoundingShift = double_powers_quick::kExp2RoundingShift;
    const double shifted = x + kRoundingShift;
    const auto k = static_cast<std::int64_t>(bitsOf(shifted) - bitsOf(kRoundingShift));
    return {&kExp2Table[k & ((1 << kExp2TableBits) - 1)], x - (shifted - kRoundingShift),
            k >> kExp2TableBits};
}

// The quick stage (numeric/double_powers_quick.h gives its bound), rounded where it can decide.
inline std::optional<double> exp2Quick(Exp2Reduced reduced) {
    const Exp2Entry& t = *reduced.table;
    const auto y = double_powers_quick::exp2Quick(t.hi, t.mid, reduced.r, std::fabs(reduced.r));
    return roundedIfWithin({y.hi, y.lo}, y.margin);
}

// 2^(j/256) * exp(s), s = r ln2 (|s| < 2^-9.5) = s1 + s2 with s1 = r's top 13 bits times ln 2's
// top 14, so that the table's 26-bit hi times s1 is exact; the square and higher terms q in
// double. Relative error below 2^-69.2: q (|q| < 2^-20) to 4 * 2^-53 of itself (2^-71) and
// from s rounded (2^-72), truncation after s^6 (2^-79), s2 (below 2^-21.5) and the ln 2 it
// leaves out (2^-75), five roundings of the low-order sums (each below 2^-72), the table
// (2^-79); the result is >= 0.998.
std::optional<double> exp2Fast(const Exp2Reduced& reduced) {
    const Exp2Entry& t = *reduced.table;
    const double r = reduced.r;
    const double rHi = withoutLowBits(r, 40);
    const double s1 = rHi * kLn2Short;
    const double s2 = (r - rHi) * kLn2Short + r * kLn2Rest;
    const double s = s1 + s2;
    const double sSquare = s * s;
    const double q =
        sSquare * ((kExpSeries[0] + s * kExpSeries[1]) +
                   sSquare * ((kExpSeries[2] + s * kExpSeries[3]) + sSquare * kExpSeries[4]));
    const DoubleDouble u = fastTwoSum(t.hi, t.hi * s1);
    const double lo = u.lo + (t.hi * (s2 + q) + (t.mid + t.mid * (s + q)));
    return roundedIfSure(fastTwoSum(u.hi, lo), 0x1p-68);
}

// 2^r - 1 to about 2^-103 of itself: exp(s) - 1 by its series to s^9 (the rest is below 2^-107
// of it), all in double-double.
DoubleDouble exp2MinusOnePrecise(double r) {
    const DoubleDouble s = multiply(kLn2, r);
    DoubleDouble p = kExpSeriesPrecise[9];
    for (int k = 8; k >= 1; --k) {
        p = add(multiply(p, s), kExpSeriesPrecise[k]);
    }
    return multiply(p, s);
}

DoubleDouble exp2Precise(const Exp2Reduced& reduced) {
    const Exp2Entry& e = *reduced.table;
    const DoubleDouble t = add(fastTwoSum(e.hi, e.mid), e.lo);
    return add(t, multiply(t, exp2MinusOnePrecise(reduced.r)));
}

// 1 + delta rounded once. Where the table's entry is 1, 2^x - 1 is known to far better than the
// double-double 1 + delta can hold (x = n + r with r tiny puts 2^x within 2^-106 of a halfway
// point for some inputs), so the three parts are summed exactly and the smallest breaks a tie.
double onePlusRounded(DoubleDouble delta) {
    const DoubleDouble sum = fastTwoSum(1.0, delta.hi);
    const DoubleDouble rest = twoSum(sum.lo, delta.lo);
    if (rest.lo != 0.0 && rest.hi != 0.0) {
        const double neighbour = fromBits(bitsOf(sum.hi) + (rest.hi > 0.0 ? 1 : -1));
        if (rest.hi == 0.5 * (neighbour - sum.hi)) {
            return (rest.lo > 0.0) == (rest.hi > 0.0) ? neighbour : sum.hi;
        }
    }
    return sum.hi + rest.hi;
}

// The stages after the quick one, for the few inputs it declines.
[[gnu::noinline]] double exp2Declined(const Exp2Reduced& reduced) {
    if (const std::optional<double> y = exp2Fast(reduced)) {
        return *y;
    }
    if (reduced.table->hi == 1.0) {
        return onePlusRounded(exp2MinusOnePrecise(reduced.r));
    }
    return rounded(exp2Precise(reduced), kPreciseError);
}

inline double exp2Mantissa(const Exp2Reduced& reduced) {
    if (const std::optional<double> y = exp2Quick(reduced)) {
        return *y;
    }
    return exp2Declined(reduced);
}

// 2^x below the smallest normal double: the sum with 2^-1022 rounds at the spacing of the
// subnormals (and its even last bit is theirs), so one rounding gives the subnormal result.
// Worked in the scale of 2^(j/256) * 2^r, where the exponent's 2^-1022 is c.
double exp2Subnormal(const Exp2Reduced& reduced) {
    const DoubleDouble y = exp2Precise(reduced);
    const double c = std::ldexp(1.0, static_cast<int>(-1022 - reduced.exponent));
    const DoubleDouble sum = add(DoubleDouble{c, 0.0}, y);
    const double onGrid = rounded(sum, kPreciseError * (y.hi / sum.hi));
    return std::ldexp(onGrid - c, static_cast<int>(reduced.exponent));
}

// ---- log2(x) = exponent + log2(z), z = x / 2^exponent in [0.71, 1.42) ----

// x = 2^exponent * z, z in [0.71, 1.42), in the interval index from kLog2Offset.
struct Log2Located {
    double exponent;
    double z;
    std::uint64_t index;
};

// bits: those of a positive finite x, or of a subnormal x * 2^52 less 52 in the exponent field
// (the arithmetic below takes the field modulo 2^64, so it may go below zero).
Log2Located locateLog2(std::uint64_t bits) {
    constexpr int kIntervalShift = 52 - kLog2TableBits;
    const std::uint64_t offset = bits - kLog2Offset;
    const std::int64_t exponent = static_cast<std::int64_t>(offset) >> 52;
    return {static_cast<double>(exponent),
            fromBits(bits - (static_cast<std::uint64_t>(exponent) << 52)),
            (offset >> kIntervalShift) & ((1u << kLog2TableBits) - 1)};
}

struct Log2Reduced {
    double exponent;
    const Log2Entry* entry;
    DoubleDouble r;  // z * entry->inverse - 1 exactly, |r| < 2^-8
};

Log2Reduced reduceLog2(const Log2Located& located) {
    const Log2Entry& entry = kLog2Table[located.index];
    const double z = located.z;
    // The inverse has 26 bits, so z's halves of 26 and 27 bits give exact products: the error of
    // z * inverse exactly, as in Dekker's product.
    const double zHi = withoutLowBits(z, 27);
    const double zLo = z - zHi;
    const double p = z * entry.inverse;
    const double pLo = (zHi * entry.inverse - p) + zLo * entry.inverse;
    return {located.exponent, &entry, fastTwoSum(p - 1.0, pLo)};
}

// The quick stage (numeric/double_powers_quick.h gives its bound), rounded where it can decide.
inline std::optional<double> log2Quick(const Log2Located& located) {
    const Log2Entry& entry = kLog2QuickTable[located.index];
    const double zHi = withoutLowBits(located.z, double_powers_quick::kLog2CutBits);
    const auto y = double_powers_quick::log2Quick(
        located.exponent, entry.inverse, entry.minusLog2.hi, entry.minusLog2.lo, located.z, zHi);
    const auto a = double_powers_quick::log2Approximation(y, std::fabs(y.rest));
    return roundedIfWithin({a.hi, a.lo}, a.margin);
}

// exponent - log2(inverse) + log2(1 + r), with (r - r^2/2) / ln2 as a double-double and the
// series beyond it in double. Relative error below 2^-66.3: the series term (below
// 0.48 |r|^3 < 2^-25) to 4 * 2^-53 of itself plus r.lo's share in it (1.44 * 2^-53 |r|^3), at
// worst 2^-75.2 against a result of at least 2^-8.1 (2^-67.1), or relative 2^-68.6 where the
// entry is 1 and the result 1.44 r; d and d / ln2 rounded (|d| < 2^-16 |r|, 2^-69 each); the
// last sum (2^-70); truncation after r^9 (2^-75); the rest near 2^-100.
std::optional<double> log2Fast(const Log2Reduced& reduced) {
    const double rh = reduced.r.hi;
    const double rl = reduced.r.lo;
    // r = r1 + d with r1 r's top 17 bits: r1 / ln2 and r1^2 / (2 ln2) are exact products with
    // 1/ln2's top 19 bits.
    const double r1 = withoutLowBits(rh, 36);
    const double d = (rh - r1) + rl;
    const double r1Square = r1 * r1;
    const DoubleDouble b =
        fastTwoSum(r1 * kInverseLn2Short, -(r1Square * (0.5 * kInverseLn2Short)));
    const double bLo =
        b.lo + ((d * kInverseLn2Short + rh * kInverseLn2Rest) -
                ((r1 + r1 + d) * d * (0.5 * kInverseLn2.hi) + r1Square * (0.5 * kInverseLn2Rest)));
    const double rSquare = rh * rh;
    const double rFourth = rSquare * rSquare;
    const double series =
        rSquare * rh *
        (((kLog2Series[0] + rh * kLog2Series[1]) +
          rSquare * (kLog2Series[2] + rh * kLog2Series[3])) +
         rFourth * ((kLog2Series[4] + rh * kLog2Series[5]) + rSquare * kLog2Series[6]));
    const DoubleDouble& minusLog2 = reduced.entry->minusLog2;
    const DoubleDouble s = fastTwoSum(reduced.exponent, minusLog2.hi);
    const DoubleDouble u = twoSum(s.hi, b.hi);
    const double lo = (((s.lo + u.lo) + minusLog2.lo) + bLo) + series;
    return roundedIfSure(fastTwoSum(u.hi, lo), 0x1p-66);
}

// The same to about 2^-102: log(1 + r) by its series to r^13 (the rest is below 2^-107 of it),
// all in double-double.
DoubleDouble log2Precise(const Log2Reduced& reduced) {
    DoubleDouble p = kLogSeriesPrecise[12];
    for (int k = 11; k >= 0; --k) {
        p = add(multiply(p, reduced.r), kLogSeriesPrecise[k]);
    }
    const DoubleDouble log2OnePlusR = multiply(multiply(p, reduced.r), kInverseLn2);
    const DoubleDouble& minusLog2 = reduced.entry->minusLog2;
    const DoubleDouble s = add(fastTwoSum(reduced.exponent, minusLog2.hi), minusLog2.lo);
    return add(s, log2OnePlusR);
}

// Every x but 2^-60 <= |x| <= 1022: the special values and the edges.
[[gnu::noinline]] double exp2Rest(double x) {
    // |x| < 2^-60: 2^x lies within 2^-60 of 1, nearer to 1 than to any other double.
    if ((bitsOf(x) & ~(std::uint64_t{1} << 63)) < bitsOf(0x1p-60)) {
        return 1.0;
    }
    if (x != x) {
        return x + x;
    }
    if (x >= 1024.0) {
        return kInfinity;
    }
    // 2^-1075 is halfway between 0 and the smallest subnormal, and rounds to the even 0.
    if (x <= -1075.0) {
        return 0.0;
    }
    const Exp2Reduced reduced = reduceExp2(x);
    if (x > 0.0) {
        return std::ldexp(exp2Mantissa(reduced), static_cast<int>(reduced.exponent));
    }
    return exp2Subnormal(reduced);
}

// The stages after the quick one, for the few inputs it declines.
[[gnu::noinline]] double log2Declined(const Log2Located& located) {
    const Log2Reduced reduced = reduceLog2(located);
    if (const std::optional<double> y = log2Fast(reduced)) {
        return *y;
    }
    return rounded(log2Precise(reduced), kPreciseError);
}

// The quick stage, then the others where it declines.
inline double log2OfLocated(const Log2Located& located) {
    if (const std::optional<double> y = log2Quick(located)) {
        return *y;
    }
    return log2Declined(located);
}

// Every x but the positive normals: the special values and the subnormals.
[[gnu::noinline]] double log2Rest(double x) {
    if (x != x) {
        return x + x;
    }
    if (x == 0.0) {
        return -kInfinity;
    }
    if (x < 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == kInfinity) {
        return x;
    }
    return log2OfLocated(locateLog2(bitsOf(x * 0x1p52) - (std::uint64_t{52} << 52)));
}

}  // namespace

double exp2Double(double x) {
    // The first path: a normal result, the mantissa times 2^exponent exact.
    constexpr std::uint64_t kLeast = bitsOf(double_powers_quick::kExp2Least);
    constexpr std::uint64_t kGreatest = bitsOf(double_powers_quick::kExp2Greatest);
    if ((bitsOf(x) & ~(std::uint64_t{1} << 63)) - kLeast <= kGreatest - kLeast) {
        const Exp2Reduced reduced = reduceExp2(x);
        return exp2Mantissa(reduced) * powerOfTwo(reduced.exponent);
    }
    return exp2Rest(x);
}

double log2Double(double x) {
    const std::uint64_t bits = bitsOf(x);
    if (bits - kSmallestNormal < kInfinityBits - kSmallestNormal) {
        return log2OfLocated(locateLog2(bits));
    }
    return log2Rest(x);
}

namespace double_powers_stages {

std::optional<double> exp2Quick(double x) {
    const Exp2Reduced reduced = reduceExp2(x);
    const std::optional<double> y = numeric::exp2Quick(reduced);
    if (!y) {
        return std::nullopt;
    }
    return *y * powerOfTwo(reduced.exponent);
}

std::optional<double> log2Quick(double x) {
    return numeric::log2Quick(locateLog2(bitsOf(x)));
}

}  // namespace double_powers_stages

}  // namespace numeric
