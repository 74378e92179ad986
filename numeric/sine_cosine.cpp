// Ziv's way: a quick approximation of known error, rounded when every value that near rounds the
// same; otherwise (about one input in a thousand) a precise one. Both reduce x to r = x - k pi/2,
// then write |r| = i/128 + d with |d| <= 1/256 and take S = sin(i/128), C = cos(i/128) from the
// table: sin|r| = S cos d + C sin d, cos|r| = C cos d - S sin d, both A cos d + B sin d.
#include "numeric/sine_cosine.h"

#include <cmath>

#include "numeric/double_double.h"
#include "numeric/quadrant_reduction.h"
#include "numeric/sine_cosine_tables.h"

namespace numeric {
namespace {

using sine_cosine_tables::kSineCosineAt;
using sine_cosine_tables::kTaylor;

// The quick approximation's error, relative. Its parts, against a result R: r's own error
// (2^-71 relative at worst from the reduction); the table's values (2^-79 for B's head and
// rest); the series cut after d^7 and d^6 (2^-79); and the tail of small terms, below 2^-15 R,
// summed and multiplied in double precision (six roundings of at most 2^-69 R, and 2^-67 R from
// the series' own roundings). 2^-64 leaves room for the test's own sums.
constexpr double kQuickError = 0x1p-64;

// cos(quadrant pi/2 + r) = sign (A cos d + B sin d).
struct Argument {
    double sign;
    DoubleDouble a;
    sine_cosine_tables::TableValue b;  // with its sign
    double d;                          // |r.hi| - i/128, exact
    double dLow;                       // |r| - |r.hi|
};

// Without branches, as the quadrant and r's sign are as good as random.
inline Argument argumentOf(int quadrant, DoubleDouble r) {
    constexpr double kQuadrantSign[4] = {1.0, -1.0, -1.0, 1.0};
    const double rSign = std::copysign(1.0, r.hi);
    const double rHigh = std::fabs(r.hi);
    const int odd = quadrant & 1;  // +-sin|r| (times r's sign), else +-cos|r|
    const int index = static_cast<int>(rHigh * 128.0 + 0.5);
    const auto& entry = kSineCosineAt[index];
    const auto& b = entry[odd];
    const double bSign = 2.0 * odd - 1.0;
    return {kQuadrantSign[quadrant] * (1.0 + odd * (rSign - 1.0)),
            entry[1 - odd].value,
            {{b.value.hi * bSign, b.value.lo * bSign}, b.head * bSign, b.rest * bSign},
            rHigh - index * 0x1p-7,
            r.lo * rSign};
}

DoubleDouble quickly(const Argument& arg) {
    const double d = arg.d;
    const double d2 = d * d;
    // sin(d + dLow) - d and cos(d + dLow) - 1.
    const double sineTail =
        d * d2 * (kTaylor[2].hi + d2 * (kTaylor[4].hi + d2 * kTaylor[6].hi)) + arg.dLow;
    const double cosineTail =
        d2 * (kTaylor[1].hi + d2 * (kTaylor[3].hi + d2 * kTaylor[5].hi)) - d * arg.dLow;
    // B d = head (dHead + dTail) + rest d, the first product exact (26 by 26 bits).
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double scaled = kSplitter * d;
    const double dHead = scaled - (scaled - d);
    const double dTail = d - dHead;
    const double p = arg.b.head * dHead;
    const DoubleDouble s = fastTwoSum(arg.a.hi, p);  // |A| >= |B d| or A = 0
    const double tail = s.lo + arg.a.lo + arg.b.head * dTail + arg.b.rest * d +
                        arg.a.hi * cosineTail + arg.b.value.hi * sineTail;
    return {s.hi * arg.sign, tail * arg.sign};
}

// Every step in pairs: the series to d^13 and d^14 (cut below 2^-125), about 2^-102 in all.
double precisely(const Argument& arg) {
    const DoubleDouble d = twoSum(arg.d, arg.dLow);
    const DoubleDouble d2 = multiply(d, d);
    DoubleDouble oddSeries = kTaylor[12];
    DoubleDouble evenSeries = kTaylor[13];
    for (int n = 11; n >= 1; n -= 2) {
        oddSeries = add(multiply(oddSeries, d2), kTaylor[n - 1]);
        evenSeries = add(multiply(evenSeries, d2), kTaylor[n]);
    }
    const DoubleDouble sinD = multiply(oddSeries, d);
    const DoubleDouble cosD = add(multiply(evenSeries, d2), 1.0);
    const DoubleDouble y = add(multiply(arg.a, cosD), multiply(arg.b.value, sinD));
    return (y.hi + y.lo) * arg.sign;
}

// cos(quadrantShift pi/2 + x), for |x| >= 2^-27 and finite.
double shiftedCosine(double x, int quadrantShift) {
    const std::optional<ReducedArgument> quick =
        std::fabs(x) < kQuickReductionLimit ? reduceQuickly(x) : std::nullopt;
    const ReducedArgument reduced = quick ? *quick : reduceExactly(x);
    const Argument arg = argumentOf((reduced.quadrant + quadrantShift) & 3, reduced.r);
    if (const std::optional<double> y = roundedIfSure(quickly(arg), kQuickError)) {
        return *y;
    }
    // The quick reduction's error is too large for the precise path (and its k may differ by
    // one near r = +-pi/4). Below pi/4 it is exact: k = 0, r = x.
    if (quick && std::fabs(x) > 0.75) {
        const ReducedArgument exact = reduceExactly(x);
        return precisely(argumentOf((exact.quadrant + quadrantShift) & 3, exact.r));
    }
    return precisely(arg);
}

}  // namespace

double sinDouble(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-26) {
        return x;  // x^3/6 is below half an ulp of x; keeps the sign of zero
    }
    if (!(ax <= 0x1.fffffffffffffp1023)) {
        return x - x;  // NaN for infinities, NaN stays NaN
    }
    return shiftedCosine(x, 3);  // sin x = cos(x - pi/2) = cos(3 pi/2 + x)
}

double cosDouble(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return 1.0;  // x^2/2 is below half an ulp under 1
    }
    if (!(ax <= 0x1.fffffffffffffp1023)) {
        return x - x;
    }
    return shiftedCosine(x, 0);
}

}  // namespace numeric
