// The float powers' lanes of each width, for the tests to reach every one the processor runs;
// exp2FloatLanes and friends take the widest.
#pragma once

namespace numeric {

struct FloatPowerLanes {
    void (*exp2)(const float* x, float* out);
    void (*log2)(const float* x, float* out);
    void (*power)(const float* exponent, const float* base, float* out);
};

// The lanes at most `width` floats wide that this processor runs: 8 (AVX2), 4 (SSE2, on every
// x86-64 processor) or 1 (the scalar functions, one value after another).
FloatPowerLanes floatPowerLanesOfWidth(int width);

}  // namespace numeric
