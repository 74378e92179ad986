// The lanes of solveQuartic: its two common paths, Ferrari's with the resolvent's root by
// Cardano's formula or by the trigonometric form, are taken on every lane and chosen by masks,
// the maths functions called once for the four lanes where any lane needs them. A lane whose
// quartic or resolvent meets an exact zero (r == 0, or the resolvent's discriminant), which
// solveQuartic treats apart, is solved by solveQuartic itself.
#include "raytracer/quartic_lanes.h"

#include <cstdint>
#include <cstring>

#include "numeric/cpu_features.h"
#include "numeric/double_power_lanes.h"
#include "numeric/trig_lanes.h"
#include "raytracer/quartic.h"
#include "raytracer/quartic_steps.h"

namespace raytracer {

namespace {

using Doubles [[gnu::vector_size(4 * sizeof(double))]] = double;
// What comparisons of Doubles give: all ones where true.
using Mask [[gnu::vector_size(4 * sizeof(double))]] = std::int64_t;

using quartic::kThird;

[[gnu::always_inline]] inline Doubles broadcast(double value) {
    return Doubles{value, value, value, value};
}

[[gnu::always_inline]] inline Doubles select(Mask mask, Doubles value, Doubles other) {
    return reinterpret_cast<Doubles>((reinterpret_cast<Mask>(value) & mask) |
                                     (reinterpret_cast<Mask>(other) & ~mask));
}

[[gnu::always_inline]] inline Doubles squareRoot(Doubles value) {
    Doubles root;
    for (int i = 0; i < kQuarticLanes; ++i) {
        root[i] = __builtin_sqrt(value[i]);
    }
    return root;
}

[[gnu::always_inline]] inline bool anySet(Mask mask) {
    for (int i = 0; i < kQuarticLanes; ++i) {
        if (mask[i] != 0) {
            return true;
        }
    }
    return false;
}

// f over the four lanes, through memory as the maths functions take them.
template <typename Function>
[[gnu::always_inline]] inline Doubles mapped(Function function, Doubles x) {
    alignas(32) double in[kQuarticLanes];
    alignas(32) double out[kQuarticLanes];
    std::memcpy(in, &x, sizeof in);
    function(in, out);
    Doubles result;
    std::memcpy(&result, out, sizeof out);
    return result;
}

// The maths functions are given an ordinary argument on the lanes that need none, where a
// special one (0, 1, NaN) might take them off their quick path.
constexpr double kIdleArgument = 0.5;

// solveQuartic's cubeRoot where `used`.
[[gnu::always_inline]] inline Doubles cubeRoots(Doubles x, Mask used) {
    const Doubles zero = broadcast(0.0);
    const Mask positive = x > zero;
    const Mask negative = x < zero;
    const Doubles magnitude =
        select(used & positive, x, select(used & negative, -x, broadcast(kIdleArgument)));
    const Doubles root =
        mapped(numeric::exp2DoubleLanes, mapped(numeric::log2DoubleLanes, magnitude) * kThird);
    return select(positive, root, select(negative, -root, zero));
}

// atan2(sqrt(1 - x^2), x), solveQuartic's arcCosine, where `used`.
[[gnu::always_inline]] inline Doubles arcCosines(Doubles x, Mask used) {
    const Doubles chosen = select(used, x, broadcast(kIdleArgument));
    alignas(32) double y[kQuarticLanes];
    alignas(32) double xs[kQuarticLanes];
    alignas(32) double out[kQuarticLanes];
    const Doubles rise = squareRoot(1.0 - chosen * chosen);
    std::memcpy(y, &rise, sizeof y);
    std::memcpy(xs, &chosen, sizeof xs);
    numeric::atan2DoubleLanes(y, xs, out);
    Doubles result;
    std::memcpy(&result, out, sizeof out);
    return result;
}

// The resolvent cubic's first root, as solveCubic gives it with firstOnly, on the lanes whose
// discriminant is not zero.
[[gnu::always_inline]] inline Doubles resolventRoot(const quartic::Resolvent<Doubles>& cubic,
                                                    const quartic::DepressedCubic<Doubles>& x) {
    const Doubles zero = broadcast(0.0);
    const Mask trigonometric = x.d < zero;
    const Mask cardano = ~trigonometric;
    Doubles root = zero;
    if (anySet(trigonometric)) {
        const Doubles phi = kThird * arcCosines(-x.q / squareRoot(-x.cbP), trigonometric);
        const Doubles m = 2.0 * squareRoot(-x.p);
        const Doubles cosine =
            mapped(numeric::cosDoubleLanes, select(trigonometric, phi, broadcast(kIdleArgument)));
        root = m * cosine;
    }
    if (anySet(cardano)) {
        const Doubles s = squareRoot(x.d);
        root = select(cardano, cubeRoots(s - x.q, cardano) - cubeRoots(s + x.q, cardano), root);
    }
    return root - kThird * cubic.a;
}

// The two half quadratics y^2 + 2 g y + w = 0 as solveHalfQuadratic solves them, and their roots
// less the shift, kept in solveQuartic's order.
struct HalfQuadratic {
    Mask single;  // a double root, -g
    Mask none;
    Doubles first, second;
};

[[gnu::always_inline]] inline HalfQuadratic halfQuadratic(Doubles g, Doubles w, Doubles shift) {
    const Doubles zero = broadcast(0.0);
    const Doubles d = g * g - w;
    const Doubles s = squareRoot(d);
    const Mask single = d == zero;
    return {single, d < zero, select(single, -g, s - g) - shift, (-s - g) - shift};
}

// Lane i's roots from its two quadratics, in order.
void gather(const HalfQuadratic& low, const HalfQuadratic& high, int i, QuarticRoots& answer) {
    int count = 0;
    for (const HalfQuadratic* half : {&low, &high}) {
        if (half->none[i] != 0) {
            continue;
        }
        answer.roots[count++] = half->first[i];
        if (half->single[i] == 0) {
            answer.roots[count++] = half->second[i];
        }
    }
    answer.count = count;
}

[[gnu::always_inline]] inline void solveOnLanes(const QuarticCoefficientLanes& coefficients,
                                                std::array<QuarticRoots, kQuarticLanes>& answers) {
    Doubles c[5];
    for (int i = 0; i < 5; ++i) {
        std::memcpy(&c[i], coefficients[i].data(), sizeof c[i]);
    }
    const Doubles zero = broadcast(0.0);
    const quartic::Depressed<Doubles> depressed =
        quartic::depressedQuartic(c[0], c[1], c[2], c[3], c[4]);
    const quartic::Resolvent<Doubles> resolvent = quartic::resolventOf(depressed);
    const quartic::DepressedCubic<Doubles> cubic =
        quartic::depressedCubic(resolvent.a, resolvent.b, resolvent.e);
    const Mask apart = (depressed.r == zero) | (cubic.d == zero);
    const Doubles z = resolventRoot(resolvent, cubic);

    Doubles u = z * z - depressed.r;
    const Doubles v = 2.0 * z - depressed.p;
    const Mask none = (u < zero) | (v < zero);
    u = squareRoot(u);
    const Doubles h = 0.5 * squareRoot(v);
    const Mask qNegative = depressed.q < zero;
    const Doubles g = select(qNegative, -h, h);
    const Doubles shift = 0.25 * depressed.a3;
    const HalfQuadratic low = halfQuadratic(g, z - u, shift);
    const HalfQuadratic high = halfQuadratic(select(qNegative, h, -h), z + u, shift);

    for (int i = 0; i < kQuarticLanes; ++i) {
        if (apart[i] != 0) {
            const std::array<double, 5> own{coefficients[0][i], coefficients[1][i],
                                            coefficients[2][i], coefficients[3][i],
                                            coefficients[4][i]};
            answers[i].count = solveQuartic(own, answers[i].roots);
        } else if (none[i] != 0) {
            answers[i].count = 0;
        } else {
            gather(low, high, i, answers[i]);
        }
    }
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void solveOnAvx2(const QuarticCoefficientLanes& coefficients,
                                         std::array<QuarticRoots, kQuarticLanes>& answers) {
    solveOnLanes(coefficients, answers);
}
#endif

}  // namespace

void solveQuarticLanes(const QuarticCoefficientLanes& coefficients,
                       std::array<QuarticRoots, kQuarticLanes>& answers) {
#if defined(__x86_64__)
    if (numeric::hasAvx2()) {
        solveOnAvx2(coefficients, answers);
        return;
    }
#endif
    solveQuarticPairs(coefficients, answers);
}

void solveQuarticPairs(const QuarticCoefficientLanes& coefficients,
                       std::array<QuarticRoots, kQuarticLanes>& answers) {
    solveOnLanes(coefficients, answers);
}

}  // namespace raytracer
