// The bounds of the sine and cosine's quick stage (numeric/sine_cosine.cpp gives their reasons),
// one set for the scalar functions and the cosine's lanes, so that both decide alike.
#pragma once

namespace numeric::sine_cosine_quick {

// The quick approximation's error, relative.
constexpr double kError = 0x1p-64;
// Where the quick reduction serves: |x| below it.
constexpr double kReductionLimit = 0x1p19;
// Nearer than this to a multiple of pi/2, the quick reduction leaves too few bits.
constexpr double kLeastRemainder = 0x1p-30;
// Below this |x|, cos x rounds to 1.
constexpr double kCosineIsOne = 0x1p-27;
// Adding it rounds to an integer, ties to even.
constexpr double kIntegerShift = 0x1.8p52;

}  // namespace numeric::sine_cosine_quick
