// The bounds of atan2Double's quick stage and the scaling of its ratio's sides
// (numeric/arc_tangent.cpp gives their reasons), one set for the scalar function and its lanes,
// so that both compute and decide alike.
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
// Beyond those, the sides are scaled by a power of two that brings b into [1, 2), formed from b's
// exponent field (twice 1.0's less b's); first by kPrescale or its reciprocal where b lies
// outside [1 / kPrescale, kPrescale), so that the power is a normal double.
constexpr double kPrescale = 0x1p600;
constexpr int kUnitExponentField = 1023;

}  // namespace numeric::arc_tangent_quick
