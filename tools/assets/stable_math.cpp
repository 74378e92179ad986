/*
 * Folds an angle given in turns into its first quarter turn, where a short power series gives the
 * sine; the cosine is that sine a quarter turn later. Small clamping, blending and rounding
 * helpers follow.
 */
#include "tools/assets/stable_math.h"

#include <cmath>

namespace assets {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Taylor series of the sine on a quarter turn; the last term is below 1e-16 there.
double sinQuarter(double turns) {
    const double x = turns * kTwoPi;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 10; ++n) {
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

}  // namespace

double sinTurns(double turns) {
    double t = turns - std::floor(turns);  // [0, 1)
    double sign = 1.0;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1.0;
    }
    // Mirrors the second quarter onto the first: 0.4 turns becomes 0.1, while 0.7 has already
    // become 0.2 with a negative sign.
    if (t > 0.25) {
        t = 0.5 - t;
    }
    return sign * sinQuarter(t);
}

double cosTurns(double turns) {
    return sinTurns(turns + 0.25);
}

double clampUnit(double value) {
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

double mix(double from, double to, double amount) {
    return from + (to - from) * amount;
}

double smoothStep(double edge0, double edge1, double value) {
    // The edges must differ, since their distance is the divisor.
    const double t = clampUnit((value - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

std::uint8_t toByte(double value) {
    // The negated test also catches NaN, which must not reach the cast.
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::floor(value + 0.5));
}

}  // namespace assets
