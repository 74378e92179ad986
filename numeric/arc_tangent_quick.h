// The bounds of atan2Double's quick stage (numeric/arc_tangent.cpp gives their reasons), one set
// for the scalar function and its lanes, so that both decide alike.
#pragma once

namespace numeric::arc_tangent_quick {

// The quick stage's error relative to the angle.
constexpr double kError = 0x1p-63;
// Below this t, atan(t) = t (1 - t^2/3 ...) is t itself to far more bits than a rounding needs.
constexpr double kTinyRatio = 0x1p-900;
// min(|x|, |y|) at least kLeastSide and max(|x|, |y|) at most kGreatestSide: the ratio's
// products keep every bit without scaling.
constexpr double kLeastSide = 0x1p-500;
constexpr double kGreatestSide = 0x1p500;

}  // namespace numeric::arc_tangent_quick
