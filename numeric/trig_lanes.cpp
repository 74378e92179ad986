// The quick stages of atan2Double and cosDouble on four lanes of doubles: their arithmetic is the
// scalar functions' own (numeric/arc_tangent_quick.h, numeric/sine_cosine_quick.h), the choices
// between paths made by masks, so that each lane's value and whether it rounds with certainty
// are the scalar's. A lane the quick stage does not decide, or whose input the scalar function
// sends down another path, gets the scalar function itself.
#include "numeric/trig_lanes.h"

#include <cstdint>
#include <limits>

#include "numeric/arc_tangent.h"
#include "numeric/arc_tangent_quick.h"
#include "numeric/arc_tangent_table.h"
#include "numeric/cpu_features.h"
#include "numeric/double_double.h"
#include "numeric/double_lanes.h"
#include "numeric/sine_cosine.h"
#include "numeric/sine_cosine_quick.h"
#include "numeric/sine_cosine_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace numeric {

#if defined(__x86_64__)

namespace {

using double_lanes::bitsOf;
using double_lanes::Doubles;
using double_lanes::fromBits;
using double_lanes::kSignBit;
using double_lanes::magnitude;
using double_lanes::maskBits;
using double_lanes::roundedIfWithin;
using double_lanes::withoutLowBits;
using double_lanes::Words;
using Indices [[gnu::vector_size(16)]] = std::int32_t;

using Pair = Unevaluated<Doubles>;

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles broadcast(double value) {
    return Doubles{value, value, value, value};
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles load(const double* from) {
    return _mm256_loadu_pd(from);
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

// roundedIfSure lane by lane.
[[gnu::target("avx2"), gnu::always_inline]] inline Words roundedIfSure(Pair y, double relativeError,
                                                                       Doubles& rounded) {
    return roundedIfWithin(y.hi, y.lo, broadcast(relativeError) * magnitude(y.hi), rounded);
}

namespace table = arc_tangent_table;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The entries are read as rows of doubles.
static_assert(sizeof(table::Segment) == (4 + table::kDegree - 1) * sizeof(double));

// Four doubles from `offset` on in each lane's own row, turned about: columns[k] holds every
// row's k-th.
[[gnu::target("avx2"), gnu::always_inline]] inline void transpose(const double* const (&rows)[4],
                                                                  int offset, Doubles* columns) {
    const __m256d r0 = _mm256_loadu_pd(rows[0] + offset);
    const __m256d r1 = _mm256_loadu_pd(rows[1] + offset);
    const __m256d r2 = _mm256_loadu_pd(rows[2] + offset);
    const __m256d r3 = _mm256_loadu_pd(rows[3] + offset);
    const __m256d low01 = _mm256_unpacklo_pd(r0, r1);
    const __m256d high01 = _mm256_unpackhi_pd(r0, r1);
    const __m256d low23 = _mm256_unpacklo_pd(r2, r3);
    const __m256d high23 = _mm256_unpackhi_pd(r2, r3);
    columns[0] = _mm256_permute2f128_pd(low01, low23, 0x20);
    columns[1] = _mm256_permute2f128_pd(high01, high23, 0x20);
    columns[2] = _mm256_permute2f128_pd(low01, low23, 0x31);
    columns[3] = _mm256_permute2f128_pd(high01, high23, 0x31);
}

// atan(t) by the segment's Taylor polynomial, as fastArcTangent in numeric/arc_tangent.cpp.
[[gnu::target("avx2"), gnu::always_inline]] inline Pair quickArcTangent(Pair t, Indices segment) {
    // Each lane's segment read as three rows of four: atan and slope, taylor[0..3], taylor[3..6].
    const double* entry[4];
    for (int lane = 0; lane < 4; ++lane) {
        entry[lane] = &table::kSegment[segment[lane]].atan.hi;
    }
    Doubles head[4];
    Doubles taylor[table::kDegree - 1];
    transpose(entry, 0, head);
    transpose(entry, 4, &taylor[0]);
    transpose(entry, 7, &taylor[3]);
    const Doubles dHi = t.hi - toDoubles(segment) * broadcast(1.0 / table::kSegments);
    return arc_tangent_quick::series<Doubles>(t, {head[0], head[1], head[2], head[3], taylor}, dHi,
                                              withoutLowBits(dHi, 27));
}

// The lanes atan2Double's quick stage decides, their angles written to out (and nothing else).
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
    // Finite and nonzero (NaN compares false); the others take 1/1, so that the table's index
    // stays in bounds, and go to the scalar function.
    const Words valid = (ay < broadcast(kInfinity)) & (ax < broadcast(kInfinity)) &
                        (ay != broadcast(0.0)) & (ax != broadcast(0.0));
    a = select(valid, a, broadcast(1.0));
    b = select(valid, b, broadcast(1.0));
    // Sides out of the range where the ratio's products keep every bit: b scaled to [1, 2). Rare
    // (never in the cubic), so passed by at the cost of one test.
    const Words outOfRange =
        ~((a >= broadcast(quick::kLeastSide)) & (b <= broadcast(quick::kGreatestSide)));
    if (maskBits(outOfRange) != 0) {
        const Words prescaled = outOfRange & ~((b >= broadcast(1.0 / quick::kPrescale)) &
                                               (b < broadcast(quick::kPrescale)));
        const Doubles prescale = select(b < broadcast(1.0), broadcast(quick::kPrescale),
                                        broadcast(1.0 / quick::kPrescale));
        a = select(prescaled, a * prescale, a);
        b = select(prescaled, b * prescale, b);
        const Words exponent = bitsOf(b) >> 52;
        const Doubles scale = fromBits((2 * quick::kUnitExponentField - exponent) << 52);
        a = select(outOfRange, a * scale, a);
        b = select(outOfRange, b * scale, b);
    }

    const Pair t = arc_tangent_quick::ratio(a, b);
    const Words notTiny = t.hi >= broadcast(quick::kTinyRatio);

    const Indices scaledRatio = truncated(t.hi * broadcast(2.0 * table::kSegments));
    const Indices segment = (scaledRatio + 1) >> 1;
    // octant(steep, left)
    const Doubles baseHi = select(steep, broadcast(table::kHalfPi.hi),
                                  select(left, broadcast(table::kPi.hi), broadcast(0.0)));
    const Doubles baseLo = select(steep, broadcast(table::kHalfPi.lo),
                                  select(left, broadcast(table::kPi.lo), broadcast(0.0)));
    const Doubles sign = select(steep, select(left, broadcast(1.0), broadcast(-1.0)),
                                select(left, broadcast(-1.0), broadcast(1.0)));

    const Pair angle = arc_tangent_quick::angle(baseHi, baseLo, sign, quickArcTangent(t, segment));
    Doubles rounded;
    const Words decided = roundedIfSure(angle, quick::kError, rounded) & valid & notTiny;
    _mm256_maskstore_pd(out, reinterpret_cast<__m256i>(decided), withSignOf(rounded, y));
    return maskBits(decided);
}

namespace tables = sine_cosine_tables;

// The entries are read as rows of doubles.
static_assert(sizeof(tables::TableValue) == 4 * sizeof(double));

// The lanes cosDouble's quick stage decides (Cody-Waite's reduction, then the table's point and
// the short series, as quickArgument, argumentAt and quickly in numeric/sine_cosine.cpp with no
// quadrant shift), their cosines written to out (and nothing else).
[[gnu::target("avx2")]] int cosDoubleQuick(const double* xIn, double* out) {
    namespace quick = sine_cosine_quick;
    Doubles x = load(xIn);
    // Finite and within the quick reduction's limit, cos x not simply 1 (NaN compares false);
    // the others take 1 and go to the scalar function.
    const Doubles ax = magnitude(x);
    const Words inRange =
        (ax >= broadcast(quick::kCosineIsOne)) & (ax < broadcast(quick::kReductionLimit));
    x = select(inRange, x, broadcast(1.0));

    // quickArgument
    const auto [k, t, i, rest] = sine_cosine_quick::reduction(x);
    const Words reduced =
        (i != broadcast(0.0)) | (magnitude(rest.hi) >= broadcast(quick::kLeastRemainder));

    // argumentAt
    const Indices quadrant = truncated(k) & 3;
    const Indices index = truncated(magnitude(i));
    const Doubles rSign = withSignOf(broadcast(1.0), t);
    const Indices odd = quadrant & 1;
    const Doubles oddness = toDoubles(odd);
    // Each lane's entry[1 - odd] (A) and entry[odd] (B), four doubles each: value, head, rest.
    const double* aRows[4];
    const double* bRows[4];
    for (int lane = 0; lane < 4; ++lane) {
        const tables::TableValue* entry = tables::kSineCosineAt[index[lane]];
        aRows[lane] = &entry[1 - odd[lane]].value.hi;
        bRows[lane] = &entry[odd[lane]].value.hi;
    }
    Doubles aEntry[4];
    Doubles bEntry[4];
    transpose(aRows, 0, aEntry);
    transpose(bRows, 0, bEntry);
    const Doubles aHi = aEntry[0];
    const Doubles aLo = aEntry[1];
    const Doubles eSign = rSign * (broadcast(2.0) * oddness - broadcast(1.0));
    // kQuadrantSign: -1 for quadrants 1 and 2.
    const Words negative = reinterpret_cast<Words>(
        _mm256_cvtepi32_epi64(reinterpret_cast<__m128i>(((quadrant + 1) & 2) != 0)));
    const Doubles quadrantSign = select(negative, broadcast(-1.0), broadcast(1.0));
    const Doubles sign = quadrantSign * (broadcast(1.0) + oddness * (rSign - broadcast(1.0)));
    const Doubles bHi = bEntry[0] * eSign;
    const Doubles bHead = bEntry[2] * eSign;
    const Doubles bRest = bEntry[3] * eSign;

    const Pair y =
        sine_cosine_quick::quickly<Doubles>({sign, aHi, aLo, bHi, bHead, bRest, rest.hi, rest.lo});
    Doubles rounded;
    const Words decided = roundedIfSure(y, quick::kError, rounded) & inRange & reduced;
    _mm256_maskstore_pd(out, reinterpret_cast<__m256i>(decided), rounded);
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

// The quick stage writes only the lanes it decides, the scalar function each other one after
// reading its argument: out may be an argument.
void atan2DoubleLanes(const double* y, const double* x, double* out) {
    const int decided = atan2DoubleQuickLanes(y, x, out);
    for (int i = 0; i < 4; ++i) {
        if ((decided >> i & 1) == 0) {
            out[i] = atan2Double(y[i], x[i]);
        }
    }
}

void cosDoubleLanes(const double* x, double* out) {
    const int decided = cosDoubleQuickLanes(x, out);
    for (int i = 0; i < 4; ++i) {
        if ((decided >> i & 1) == 0) {
            out[i] = cosDouble(x[i]);
        }
    }
}

}  // namespace numeric
