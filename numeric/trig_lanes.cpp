// The quick stages of atan2Double and cosDouble on four lanes of doubles: each lane takes the
// scalar quick stage's operations in its order, so that its value and whether it rounds with
// certainty are the scalar's. A lane the quick stage does not decide, or whose input the scalar
// function sends down another path, gets the scalar function itself.
#include "numeric/trig_lanes.h"

#include <cstdint>

#include "numeric/arc_tangent.h"
#include "numeric/arc_tangent_quick.h"
#include "numeric/arc_tangent_table.h"
#include "numeric/cpu_features.h"
#include "numeric/double_double.h"
#include "numeric/sine_cosine.h"
#include "numeric/sine_cosine_quick.h"
#include "numeric/sine_cosine_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace numeric {

#if defined(__x86_64__)

namespace {

using Doubles [[gnu::vector_size(32)]] = double;
using Words [[gnu::vector_size(32)]] = std::int64_t;  // also what comparisons of Doubles give
using Indices [[gnu::vector_size(16)]] = std::int32_t;

using Pair = Unevaluated<Doubles>;

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles broadcast(double value) {
    return Doubles{value, value, value, value};
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles load(const double* from) {
    return _mm256_loadu_pd(from);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Words bitsOf(Doubles value) {
    return reinterpret_cast<Words>(value);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles fromBits(Words bits) {
    return reinterpret_cast<Doubles>(bits);
}

constexpr std::int64_t kSignBit = std::int64_t{1} << 63;

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles magnitude(Doubles value) {
    return fromBits(bitsOf(value) & ~kSignBit);
}

// copysign(magnitude, sign) lane by lane.
[[gnu::target("avx2"), gnu::always_inline]] inline Doubles withSignOf(Doubles value, Doubles sign) {
    return fromBits((bitsOf(value) & ~kSignBit) | (bitsOf(sign) & kSignBit));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles select(Words mask, Doubles value,
                                                                  Doubles other) {
    return fromBits((bitsOf(value) & mask) | (bitsOf(other) & ~mask));
}

// The lanes' truncation to int32 (every value here is well within range) and back.
[[gnu::target("avx2"), gnu::always_inline]] inline Indices truncated(Doubles value) {
    return reinterpret_cast<Indices>(_mm256_cvttpd_epi32(value));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles toDoubles(Indices value) {
    return _mm256_cvtepi32_pd(reinterpret_cast<__m128i>(value));
}

// base[index[i]] on each lane (the masked form: the plain one reads an undefined register, which
// the compiler warns of).
[[gnu::target("avx2"), gnu::always_inline]] inline Doubles gather(const double* base,
                                                                  Indices index) {
    const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, reinterpret_cast<__m128i>(index),
                                    every, 8);
}

[[gnu::target("avx2"), gnu::always_inline]] inline int maskBits(Words mask) {
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(mask));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles withoutLowBits(Doubles x, int count) {
    return fromBits(bitsOf(x) & ~((std::int64_t{1} << count) - 1));
}

// roundedIfSure: the lanes where every value within relativeError of y rounds alike get that
// rounding in `rounded` and are set in the mask.
[[gnu::target("avx2"), gnu::always_inline]] inline Words roundedIfSure(Pair y, double relativeError,
                                                                       Doubles& rounded) {
    const Doubles margin = broadcast(relativeError) * magnitude(y.hi);
    const Doubles up = y.hi + (y.lo + margin);
    const Doubles down = y.hi + (y.lo - margin);
    rounded = up;
    return up == down;
}

namespace table = arc_tangent_table;

static_assert(sizeof(table::Segment) == (4 + table::kDegree - 1) * sizeof(double));
constexpr int kSegmentDoubles = sizeof(table::Segment) / sizeof(double);

// The segment's Taylor polynomial, as fastArcTangent in numeric/arc_tangent.cpp.
[[gnu::target("avx2"), gnu::always_inline]] inline Pair quickArcTangent(Pair t, Indices segment) {
    const double* base = &table::kSegment[0].atan.hi;
    const Indices at = segment * kSegmentDoubles;
    const Doubles atanHi = gather(base, at);
    const Doubles atanLo = gather(base + 1, at);
    const Doubles slopeHi = gather(base + 2, at);
    const Doubles slopeLo = gather(base + 3, at);
    Doubles a[table::kDegree - 1];
    for (int k = 0; k < table::kDegree - 1; ++k) {
        a[k] = gather(base + 4 + k, at);
    }
    const Doubles dHi = t.hi - toDoubles(segment) * broadcast(1.0 / table::kSegments);
    const Doubles d = dHi + t.lo;
    const Doubles d2 = d * d;
    const Doubles d4 = d2 * d2;
    const Doubles rest =
        d2 * ((a[0] + a[1] * d) + d2 * (a[2] + a[3] * d) + d4 * ((a[4] + a[5] * d) + d2 * a[6]));
    const Doubles dLead = withoutLowBits(dHi, 27);
    const Doubles linear = slopeHi * dLead;
    const Pair lead = fastTwoSum(atanHi, linear);
    const Doubles small = atanLo + (slopeHi * (dHi - dLead) + slopeLo * dHi) + slopeHi * t.lo;
    return {lead.hi, (lead.lo + small) + rest};
}

// The lanes atan2Double's quick stage decides, their angles in out.
[[gnu::target("avx2")]] int atan2DoubleQuick(const double* yIn, const double* xIn, double* out) {
    namespace quick = arc_tangent_quick;
    const Doubles y = load(yIn);
    const Doubles x = load(xIn);
    const Doubles ay = magnitude(y);
    const Doubles ax = magnitude(x);
    const Words steep = ay > ax;
    const Words left = x < broadcast(0.0);
    Doubles a = select(steep, ax, ay);
    Doubles b = select(steep, ay, ax);
    // Finite, nonzero, normal and in the ratio's range (NaN compares false); the others take 1/1,
    // so that the table's index stays in bounds, and go to the scalar function.
    const Words inRange =
        (a >= broadcast(quick::kLeastSide)) & (b <= broadcast(quick::kGreatestSide));
    a = select(inRange, a, broadcast(1.0));
    b = select(inRange, b, broadcast(1.0));

    // ratio(a, b)
    const Doubles reciprocal = broadcast(1.0) / b;
    const Doubles hi = a * reciprocal;
    const Pair p = twoProduct(hi, b);
    const Pair t{hi, ((a - p.hi) - p.lo) * reciprocal};
    const Words notTiny = t.hi >= broadcast(quick::kTinyRatio);

    const Indices scaled = truncated(t.hi * broadcast(2.0 * table::kSegments));
    const Indices segment = (scaled + 1) >> 1;
    // octant(steep, left)
    const Doubles baseHi = select(steep, broadcast(table::kHalfPi.hi),
                                  select(left, broadcast(table::kPi.hi), broadcast(0.0)));
    const Doubles baseLo = select(steep, broadcast(table::kHalfPi.lo),
                                  select(left, broadcast(table::kPi.lo), broadcast(0.0)));
    const Doubles sign = select(steep, select(left, broadcast(1.0), broadcast(-1.0)),
                                select(left, broadcast(-1.0), broadcast(1.0)));

    const Pair atanT = quickArcTangent(t, segment);
    const Pair high = twoSum(baseHi, sign * atanT.hi);
    const Pair angle{high.hi, high.lo + (baseLo + sign * atanT.lo)};
    Doubles rounded;
    const Words decided = roundedIfSure(angle, quick::kError, rounded) & inRange & notTiny;
    _mm256_storeu_pd(out, withSignOf(rounded, y));
    return maskBits(decided);
}

namespace tables = sine_cosine_tables;

static_assert(sizeof(tables::TableValue) == 4 * sizeof(double));

// The lanes cosDouble's quick stage decides (Cody-Waite's reduction, then the table's point and
// the short series, as quickArgument, argumentAt and quickly in numeric/sine_cosine.cpp with no
// quadrant shift), their cosines in out.
[[gnu::target("avx2")]] int cosDoubleQuick(const double* xIn, double* out) {
    namespace quick = sine_cosine_quick;
    const Doubles shift = broadcast(quick::kIntegerShift);
    Doubles x = load(xIn);
    // Finite and within the quick reduction's limit, cos x not simply 1 (NaN compares false);
    // the others take 1 and go to the scalar function.
    const Doubles ax = magnitude(x);
    const Words inRange =
        (ax >= broadcast(quick::kCosineIsOne)) & (ax < broadcast(quick::kReductionLimit));
    x = select(inRange, x, broadcast(1.0));

    // quickArgument
    const Doubles k = (x * broadcast(tables::kTwoOverPi) + shift) - shift;
    const Doubles t = x - k * broadcast(tables::kHalfPi1);
    const Doubles i = (t * broadcast(128.0) + shift) - shift;
    const Pair s = twoSum(t - i * broadcast(0x1p-7), -k * broadcast(tables::kHalfPi2));
    const Pair rest = fastTwoSum(s.hi, s.lo - k * broadcast(tables::kHalfPi3));
    const Words reduced =
        (i != broadcast(0.0)) | (magnitude(rest.hi) >= broadcast(quick::kLeastRemainder));

    // argumentAt
    const Indices quadrant = truncated(k) & 3;
    const Indices index = truncated(magnitude(i));
    const Doubles rSign = withSignOf(broadcast(1.0), t);
    const Indices odd = quadrant & 1;
    const Doubles oddness = toDoubles(odd);
    const Indices bAt = index * 8 + odd * 4;
    const Indices aAt = index * 8 + (1 - odd) * 4;
    const double* table = &tables::kSineCosineAt[0][0].value.hi;
    const Doubles aHi = gather(table, aAt);
    const Doubles aLo = gather(table + 1, aAt);
    const Doubles eSign = rSign * (broadcast(2.0) * oddness - broadcast(1.0));
    // kQuadrantSign: -1 for quadrants 1 and 2.
    const Words negative = reinterpret_cast<Words>(
        _mm256_cvtepi32_epi64(reinterpret_cast<__m128i>(((quadrant + 1) & 2) != 0)));
    const Doubles quadrantSign = select(negative, broadcast(-1.0), broadcast(1.0));
    const Doubles sign = quadrantSign * (broadcast(1.0) + oddness * (rSign - broadcast(1.0)));
    const Doubles bHi = gather(table, bAt) * eSign;
    const Doubles bHead = gather(table + 2, bAt) * eSign;
    const Doubles bRest = gather(table + 3, bAt) * eSign;
    const Doubles e = rest.hi;
    const Doubles eLow = rest.lo;

    // quickly
    Doubles taylor[7];
    for (int n = 1; n <= 6; ++n) {
        taylor[n] = broadcast(tables::kTaylor[n].hi);
    }
    const Doubles e2 = e * e;
    const Doubles sineTail = e * e2 * (taylor[2] + e2 * (taylor[4] + e2 * taylor[6])) + eLow;
    const Doubles cosineTail = e2 * (taylor[1] + e2 * (taylor[3] + e2 * taylor[5])) - e * eLow;
    const Pair eSplit = split(e);
    const Pair sum = fastTwoSum(aHi, bHead * eSplit.hi);
    const Doubles tail =
        ((sum.lo + aLo) + (bHead * eSplit.lo + bRest * e)) + (aHi * cosineTail + bHi * sineTail);
    Doubles rounded;
    const Words decided =
        roundedIfSure({sum.hi * sign, tail * sign}, quick::kError, rounded) & inRange & reduced;
    _mm256_storeu_pd(out, rounded);
    return maskBits(decided);
}

}  // namespace

int atan2DoubleQuickLanes(const double* y, const double* x, double* out) {
    return hasAvx2() ? atan2DoubleQuick(y, x, out) : 0;
}

int cosDoubleQuickLanes(const double* x, double* out) {
    return hasAvx2() ? cosDoubleQuick(x, out) : 0;
}

#else

int atan2DoubleQuickLanes(const double*, const double*, double*) {
    return 0;
}

int cosDoubleQuickLanes(const double*, double*) {
    return 0;
}

#endif

// The arguments copied first, so that out may be one of them.
void atan2DoubleLanes(const double* y, const double* x, double* out) {
    const double ys[4] = {y[0], y[1], y[2], y[3]};
    const double xs[4] = {x[0], x[1], x[2], x[3]};
    const int decided = atan2DoubleQuickLanes(ys, xs, out);
    for (int i = 0; i < 4; ++i) {
        if ((decided >> i & 1) == 0) {
            out[i] = atan2Double(ys[i], xs[i]);
        }
    }
}

void cosDoubleLanes(const double* x, double* out) {
    const double xs[4] = {x[0], x[1], x[2], x[3]};
    const int decided = cosDoubleQuickLanes(xs, out);
    for (int i = 0; i < 4; ++i) {
        if ((decided >> i & 1) == 0) {
            out[i] = cosDouble(xs[i]);
        }
    }
}

}  // namespace numeric
