// Every float-to-integer conversion of the tracer: the nearest integer, ties to even. A value that
// is not finite, or whose nearest integer does not fit 32 bits, gives the "integer indefinite"
// -2147483648, as the processor's own conversion would.
#pragma once

#include <cstdint>
#include <limits>

namespace numeric {

inline constexpr std::int32_t kIntegerIndefinite = std::numeric_limits<std::int32_t>::min();

inline std::int32_t nearestInt(double value) {
    // Also false for NaN. -2147483648.5 is a tie that rounds to the even -2147483648, which fits;
    // 2147483647.5 rounds to 2147483648, which does not.
    if (!(value >= -2147483648.5 && value < 2147483647.5)) {
        return kIntegerIndefinite;
    }
    // Truncation is exact here; the remainder decides the rounding.
    std::int64_t whole = static_cast<std::int64_t>(value);
    const double remainder = value - static_cast<double>(whole);
    const bool odd = (whole & 1) != 0;
    if (remainder > 0.5 || (remainder == 0.5 && odd)) {
        ++whole;
    } else if (remainder < -0.5 || (remainder == -0.5 && odd)) {
        --whole;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace numeric
