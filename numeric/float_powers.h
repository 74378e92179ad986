// 2^x and log2(x) in single precision, the same bits on every platform: the highlight of the
// ray tracer's shading is exp2(n * log2(cosine)), and the maths libraries differ in the last
// bit of these (Windows' in about 1 of 7000 cosines). The algorithm is the one glibc and musl
// both use (table lookup, then a short polynomial in double precision, rounded once to float),
// so that on Linux the results are glibc's own, bit for bit.
//
// Based on the single-precision exp2 and log2 of Arm's optimized-routines,
// Copyright (c) 2017-2018, Arm Limited, SPDX-License-Identifier: MIT.
#pragma once

namespace numeric {

float exp2Float(float x);
float log2Float(float x);

}  // namespace numeric
