// Ziv's way: a quick approximation of known error, rounded when every value that near rounds the
// same; otherwise (about one input in a thousand) a precise one. Both reduce x to r = x - k pi/2,
// then write |r| = i/128 + d with |d| <= 1/256 (a little more on the quick path) and take
// S = sin(i/128), C = cos(i/128) from the table: sin|r| = S cos d + C sin d and
// cos|r| = C cos(-d) + S sin(-d), both A cos e + B sin e.
#include "numeric/sine_cosine.h"

#include <cmath>
#include <optional>

#include "numeric/double_double.h"
#include "numeric/quadrant_reduction.h"
#include "numeric/sine_cosine_quick.h"
#include "numeric/sine_cosine_tables.h"

namespace numeric {
namespace {

using namespace sine_cosine_tables;

// The quick approximation's error, relative. Its parts, against a result R: e's own error (2^-70
// relative at worst from the reduction); the table's values (2^-79 for B's head and rest); the
// series cut after e^7 and e^6 (2^-78); and the tail of small terms, below 2^-15 R, summed and
// multiplied in double precision (six roundings of at most 2^-69 R, and 2^-67 R from the series'
// own roundings). 2^-64 leaves room for the test's own sums.
using sine_cosine_quick::kError;

// cos(quadrant pi/2 + r) = sign (A cos e + B sin e).
struct Argument {
    double sign;
    DoubleDouble a;
    TableValue b;
    double e;     // exact
    double eLow;  // e + eLow: e's error is absolute, below 2^-100
};

constexpr double kQuadrantSign[4] = {1.0, -1.0, -1.0, 1.0};
constexpr double kQuadrantOdd[4] = {0.0, 1.0, 0.0, 1.0};
using sine_cosine_quick::kIntegerShift;

// The table's point i/128 (signed as r) and what follows from the quadrant, the rest of r
// given: odd quadrants take +-sin|r| (times r's sign), even ones +-cos|r|.
inline Argument argumentAt(int quadrant, int index, double rSign, DoubleDouble rest) {
    const int odd = quadrant & 1;
    const double oddness = kQuadrantOdd[quadrant];
    const auto& entry = kSineCosineAt[index];
    const TableValue& b = entry[odd];
    // A cos e + B sin e with e = eSign rest is A cos(rest) + (eSign B) sin(rest).
    const double eSign = rSign * (2.0 * oddness - 1.0);
    return {kQuadrantSign[quadrant] * (1.0 + oddness * (rSign - 1.0)),
            entry[1 - odd].value,
            {{b.value.hi * eSign, b.value.lo * eSign}, b.head * eSign, b.rest * eSign},
            rest.hi,
            rest.lo};
}

// Without branches, as the quadrant and r's sign are as good as random.
Argument argumentOf(int quadrant, DoubleDouble r) {
    const double rSign = std::copysign(1.0, r.hi);
    const int index = static_cast<int>(std::fabs(r.hi) * 128.0 + 0.5);
    return argumentAt(quadrant, index, rSign, {r.hi - rSign * index * 0x1p-7, r.lo});
}

// Where the quick reduction serves: |k| < 2^19, so that k times the 33-bit parts of pi/2 is
// exact.
using sine_cosine_quick::kReductionLimit;

// Cody-Waite, for |x| < kReductionLimit, with the table's point taken off on the way:
// t = x - k P1 (exact, Sterbenz) lies within 2^-14 of r, the point i/128 nearest t is within
// a factor 2 of it, so that t - i/128 is exact too; then -k P2 (exact) and -k P3. The
// error is absolute: below 2^-103 from pi/2's tail after P3, 2^-102 from rounding k P3, and 2^-105
// of the rest from the sums. Nothing when i = 0 and |r| < 2^-30, where that could exceed 2^-70
// relative; for i > 0 the result is at least 2^-9.
inline std::optional<Argument> quickArgument(double x, int quadrantShift) {
    const auto [k, t, i, rest] = sine_cosine_quick::reduction(x);
    if (i == 0.0 && std::fabs(rest.hi) < sine_cosine_quick::kLeastRemainder) {
        return std::nullopt;
    }
    return argumentAt((static_cast<int>(k) + quadrantShift) & 3, static_cast<int>(std::fabs(i)),
                      std::copysign(1.0, t), rest);
}

Argument exactArgument(double x, int quadrantShift) {
    if (std::fabs(x) <= 0.75) {  // below pi/4: k = 0, r = x
        return argumentOf(quadrantShift, {x, 0.0});
    }
    const ReducedArgument reduced = reduceExactly(x);
    return argumentOf((reduced.quadrant + quadrantShift) & 3, reduced.r);
}

inline DoubleDouble quickly(const Argument& arg) {
    return sine_cosine_quick::quickly<double>(
        {arg.sign, arg.a.hi, arg.a.lo, arg.b.value.hi, arg.b.head, arg.b.rest, arg.e, arg.eLow});
}

// Every step in pairs: the series to e^13 and e^14 (cut below 2^-125), about 2^-102 in all.
double precisely(const Argument& arg) {
    const DoubleDouble e = twoSum(arg.e, arg.eLow);
    const DoubleDouble e2 = multiply(e, e);
    DoubleDouble oddSeries = kTaylor[12];
    DoubleDouble evenSeries = kTaylor[13];
    for (int n = 11; n >= 1; n -= 2) {
        oddSeries = add(multiply(oddSeries, e2), kTaylor[n - 1]);
        evenSeries = add(multiply(evenSeries, e2), kTaylor[n]);
    }
    const DoubleDouble sinE = multiply(oddSeries, e);
    const DoubleDouble cosE = add(multiply(evenSeries, e2), 1.0);
    const DoubleDouble y = add(multiply(arg.a, cosE), multiply(arg.b.value, sinE));
    return (y.hi + y.lo) * arg.sign;
}

// From an exact reduction: every argument at or beyond the quick reduction's limit, those too
// near a multiple of pi/2 for it, and every one the quick approximation cannot round.
double exactly(double x, int quadrantShift, bool quickTried) {
    const Argument arg = exactArgument(x, quadrantShift);
    if (!quickTried) {
        if (const std::optional<double> y = roundedIfSure(quickly(arg), kError)) {
            return *y;
        }
    }
    return precisely(arg);
}

// cos(quadrantShift pi/2 + x), for |x| >= 2^-27 and finite.
double shiftedCosine(double x, int quadrantShift) {
    if (std::fabs(x) < kReductionLimit) {
        if (const std::optional<Argument> arg = quickArgument(x, quadrantShift)) {
            if (const std::optional<double> y = roundedIfSure(quickly(*arg), kError)) {
                return *y;
            }
            return exactly(x, quadrantShift, true);
        }
    }
    return exactly(x, quadrantShift, false);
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
    if (ax < sine_cosine_quick::kCosineIsOne) {
        return 1.0;  // x^2/2 is below half an ulp under 1
    }
    if (!(ax <= 0x1.fffffffffffffp1023)) {
        return x - x;
    }
    return shiftedCosine(x, 0);
}

}  // namespace numeric
