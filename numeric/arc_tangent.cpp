#include "numeric/arc_tangent.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "numeric/arc_tangent_quick.h"
#include "numeric/arc_tangent_table.h"
#include "numeric/double_double.h"

// The angle is K + sign atan(t), with t = min(|x|, |y|) / max(|x|, |y|) in [0, 1] and K one of
// 0, pi/2, pi; as K + sign atan(t) >= atan(t), an error relative to atan(t) bounds the angle's.
// t is carried as a double-double.
//
// Fast path: the Taylor polynomial of atan around the nearest c = i/128 (|t - c| <= 1/256),
// its two leading terms in double-double, the rest in doubles. tools/numeric/arc_tangent_table.py
// bounds its relative error by the remainder plus every rounding: below 2^-63.2, hence
// arc_tangent_quick::kError. About 1.5 angles in 1000 lie that near a halfway point between two
// doubles and go on to the accurate path.
//
// Accurate path: atan(t) = atan(c) + atan(u), u = (t - c) / (1 + t c), |u| <= 1/256, the odd
// series of atan(u) to u^13 (remainder below 2^-112), everything in double-double: error about
// 2^-100, so its rounding is wrong only for an angle within that of a halfway point; none among
// the 8 10^8 random pairs it was once checked on, nor the closest to halfway points found.
namespace numeric {
namespace {

namespace table = arc_tangent_table;

using arc_tangent_quick::kTinyRatio;
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

struct Octant {
    DoubleDouble base;
    double sign;
};

Octant octant(bool steep, bool left) {
    if (steep) {
        return {table::kHalfPi, left ? 1.0 : -1.0};
    }
    return left ? Octant{table::kPi, -1.0} : Octant{{0.0, 0.0}, 1.0};
}

double segmentCentre(int segment) {
    return segment * (1.0 / table::kSegments);
}

DoubleDouble fastArcTangent(DoubleDouble t, int segment) {
    const table::Segment& s = table::kSegment[segment];
    // Exact: t.hi lies within a factor 2 of the centre (Sterbenz), or the centre is 0.
    const double dHi = t.hi - segmentCentre(segment);
    return arc_tangent_quick::series<double>(
        t, {s.atan.hi, s.atan.lo, s.slope.hi, s.slope.lo, s.taylor}, dHi, withoutLowBits(dHi, 27));
}

DoubleDouble accurateArcTangent(DoubleDouble t, int segment) {
    const double c = segmentCentre(segment);
    const DoubleDouble u = divide(twoSum(t.hi - c, t.lo), add(multiply(t, c), 1.0));
    const DoubleDouble u2 = multiply(u, u);
    DoubleDouble series = table::kSeries[std::size(table::kSeries) - 1];
    for (std::size_t k = std::size(table::kSeries) - 1; k-- > 0;) {
        series = add(multiply(series, u2), table::kSeries[k]);
    }
    const DoubleDouble atanU = add(multiply(multiply(u, u2), series), u);
    return add(table::kSegment[segment].atan, atanU);
}

// y / x for 0 < y / x < 2^-900, the angle being the ratio less a part in 2^1800 of itself. A
// quotient of doubles is never exactly halfway between two normal doubles (that needs 54
// significant bits), so rounded it is the angle rounded; but it can be exactly halfway between
// two subnormals, where the angle lies just below and must round down, not to even.
double tinyQuotient(double y, double x) {
    const double q = y / x;
    if (q > kSmallestNormal) {
        return q;
    }
    // In units of the least subnormal: y 2^1074 / x, with x scaled to m in [1, 2). Exact, and
    // below 2^53; or so small that it underflows and the answer is 0 all the same.
    int exponent = 0;
    const double m = 2.0 * std::frexp(x, &exponent);
    const double scaledY = std::ldexp(y, 1075 - exponent);
    const double units = scaledY / m;
    const double nearest = (units + 0x1p52) - 0x1p52;
    if (std::fabs(units - nearest) != 0.5) {
        return std::ldexp(nearest, -1074);
    }
    // units is a half-integer: the exact remainder says on which side of it the quotient lies.
    const DoubleDouble p = twoProduct(units, m);
    const double remainder = (scaledY - p.hi) - p.lo;
    const double below = units - 0.5;
    return std::ldexp(remainder > 0.0 ? below + 1.0 : below, -1074);
}

double arcTangent2(double y, double x, bool fast) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double ay = std::fabs(y);
    double ax = std::fabs(x);
    const bool left = std::signbit(x);
    if (!(ay < kInfinity && ax < kInfinity)) {
        if (std::isnan(x) || std::isnan(y)) {
            return x + y;
        }
        // The limit along the infinite side(s).
        ay = ay == kInfinity ? 1.0 : 0.0;
        ax = ax == kInfinity ? 1.0 : 0.0;
    }
    if (ay == 0.0 || ax == 0.0) {
        return std::copysign(ay != 0.0 ? table::kHalfPi.hi : left ? table::kPi.hi : 0.0, y);
    }
    const bool steep = ay > ax;
    double a = steep ? ax : ay;
    double b = steep ? ay : ax;
    if (!(a >= arc_tangent_quick::kLeastSide && b <= arc_tangent_quick::kGreatestSide)) {
        // Out of the range where the ratio's products keep every bit: b scaled to [1, 2), exact
        // for b, and for a too unless a / b is tiny anyway.
        using arc_tangent_quick::kPrescale;
        if (!(b >= 1.0 / kPrescale && b < kPrescale)) {
            const double prescale = b < 1.0 ? kPrescale : 1.0 / kPrescale;
            a *= prescale;
            b *= prescale;
        }
        const auto exponent = std::bit_cast<std::uint64_t>(b) >> 52;
        const double scale =
            std::bit_cast<double>((2 * arc_tangent_quick::kUnitExponentField - exponent) << 52);
        a *= scale;
        b *= scale;
    }
    DoubleDouble t = arc_tangent_quick::ratio(a, b);
    if (t.hi < kTinyRatio) {
        if (!steep && !left) {
            return std::copysign(tinyQuotient(ay, ax), y);
        }
        t = {0.0, 0.0};  // nothing against pi/2 or pi
    }
    const int segment = (static_cast<int>(t.hi * (2 * table::kSegments)) + 1) / 2;
    const Octant o = octant(steep, left);
    if (fast) {
        const DoubleDouble atanT = fastArcTangent(t, segment);
        const DoubleDouble angle = arc_tangent_quick::angle(o.base.hi, o.base.lo, o.sign, atanT);
        if (const auto rounded = roundedIfSure(angle, arc_tangent_quick::kError)) {
            return std::copysign(*rounded, y);
        }
    }
    const DoubleDouble atanT = accurateArcTangent(t, segment);
    const DoubleDouble angle = add(o.base, DoubleDouble{o.sign * atanT.hi, o.sign * atanT.lo});
    return std::copysign(angle.hi, y);
}

}  // namespace

double atan2Double(double y, double x) {
    return arcTangent2(y, x, true);
}

double atan2DoubleAccurate(double y, double x) {
    return arcTangent2(y, x, false);
}

}  // namespace numeric
