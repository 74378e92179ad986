// exp2Float, log2Float and the highlight's power for eight values at once, for callers that hold
// a block of pixels' highlights together: the scalar functions' bits on every lane.
#pragma once

namespace numeric {

// out[i] = exp2Float(x[i]) and log2Float(x[i]) for i = 0..7, bit for bit.
void exp2FloatLanes(const float* x, float* out);
void log2FloatLanes(const float* x, float* out);

// out[i] = exp2Float(exponent[i] * log2Float(base[i])) for i = 0..7, the product rounded to
// float as the scalar expression has it.
void powerFloatLanes(const float* exponent, const float* base, float* out);

}  // namespace numeric
