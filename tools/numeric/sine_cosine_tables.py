#!/usr/bin/env python3
"""Prints the constants of numeric/sine_cosine_tables.h, computed here from integers alone.

pi comes from Machin's formula, pi = 16 atan(1/5) - 4 atan(1/239), each arctangent summed as a
series in fixed point with 4000 bits; sines and cosines of the table's points and the series'
coefficients from their Taylor series in the same fixed point. Python's int / int is correctly
rounded, so every double printed is the nearest one to the exact value (a pair hi + lo: hi the
nearest double, lo the nearest to what is left). With --check it also proves, one binade at a
time, how near a double comes to a multiple of pi/2 (the largest continued-fraction denominator
below 2^53 of each binade's step gives a lower bound), and prints the smallest distance found.
With --hard it prints inputs whose sine or cosine lies within a tiny fraction of an ulp of a
halfway point between two doubles, for the tests: x = 2^-e (1 + j 2^-52), with j found by
bisection where the result's distance from the halfway point (a slowly moving function of j)
changes sign.
"""
import math
import sys
from fractions import Fraction

BITS = 4000
ONE = 1 << BITS


def arctan_inverse(n):
    """atan(1/n) * 2^BITS, truncated (error below a few units)."""
    total, term, k, n2 = 0, ONE // n, 0, n * n
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term //= n2
        k += 1
    return total


PI = Fraction(16 * arctan_inverse(5) - 4 * arctan_inverse(239), ONE)


def sine_cosine(x):
    """sin(x), cos(x) for a Fraction 0 <= x < 1, to about 2^-3990."""
    xf = x.numerator * ONE // x.denominator
    s, c = 0, 0
    term, n = ONE, 0  # x^n / n! in fixed point
    while term:
        if n % 4 == 0:
            c += term
        elif n % 4 == 1:
            s += term
        elif n % 4 == 2:
            c -= term
        else:
            s -= term
        n += 1
        term = term * xf // ONE // n
    return Fraction(s, ONE), Fraction(c, ONE)


def nearest(v):
    return float(v) if v == 0 else v.numerator / v.denominator


def pair(v):
    hi = nearest(v)
    lo = nearest(v - Fraction(hi))
    return hi, lo


def rounded_to_bits(v, bits):
    """v rounded to a double of at most `bits` significant bits (v > 0)."""
    e = 0
    while v >= 2:
        v /= 2
        e += 1
    while v < 1:
        v *= 2
        e -= 1
    scaled = round(v * (1 << (bits - 1)))
    return Fraction(scaled, 1 << (bits - 1)) * Fraction(2) ** e


def hexd(x):
    if x == 0:
        return "0x0p+0"
    mantissa, exponent = float.hex(x).split("p")
    return mantissa.rstrip("0").rstrip(".") + "p" + exponent


def words_of_two_over_pi(count):
    scaled = (2 * PI.denominator << (32 * count)) // PI.numerator  # floor(2/pi * 2^(32 count))
    return [(scaled >> (32 * (count - 1 - j))) & 0xFFFFFFFF for j in range(count)]


def closest_approach():
    """Smallest lower bound, over every binade of doubles above 1, of |x - k pi/2|."""
    two_over_pi = 2 / PI
    best = None
    for e in range(0, 1024):
        alpha = two_over_pi * Fraction(2) ** (e - 52)
        alpha -= alpha.numerator // alpha.denominator
        # Convergents p/q of alpha; keep the last q below 2^53.
        h0, h1, k0, k1 = 0, 1, 1, 0
        a = alpha
        q = 1
        while True:
            t = a.numerator // a.denominator
            h0, h1 = h1, t * h1 + h0
            k0, k1 = k1, t * k1 + k0
            if k1 >= 1 << 53:
                break
            q = k1
            frac = a - t
            if frac == 0:
                break
            a = 1 / frac
        v = q * alpha
        dist = abs(v - round(v)) * PI / 2
        if best is None or dist < best[0]:
            best = (dist, e)
    return best


HEADER = """\
// The constants of the double-precision sine and cosine, printed by
// tools/numeric/sine_cosine_tables.py from integers alone (pi from Machin's formula in 4000-bit
// fixed point; sines, cosines and 1/n! from their series), each double the nearest to its value.
// Regenerate: tools/numeric/sine_cosine_tables.py > numeric/sine_cosine_tables.h, clang-format.
#pragma once

#include <cstdint>

#include "numeric/double_double.h"

namespace numeric::sine_cosine_tables {
"""


def near_halfway(e, function):
    """x = 2^-e (1 + j 2^-52) whose sin (or cos) is nearest a halfway point, and that distance."""
    def offset(j):  # the result in ulps, less what moves by whole ulps with j
        s, c = sine_cosine(Fraction((1 << 52) + j, 1 << (e + 52)))
        return s * (1 << (e + 52)) - j if function == "sin" else (1 - c) * (1 << 53)

    lo, hi = 1 << 40, 1 << 51
    start = offset(lo)
    rising = offset(hi) > start
    target = math.floor(start) + (Fraction(3, 2) if rising else Fraction(-1, 2))
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if (offset(mid) < target) == rising:
            lo = mid
        else:
            hi = mid
    j = min((lo, hi), key=lambda j: abs(offset(j) - target))
    return float(Fraction((1 << 52) + j, 1 << (e + 52))), float(abs(offset(j) - target))


def main():
    if "--hard" in sys.argv:
        for function in ("sin", "cos"):
            for e in (8, 12, 17, 20, 24):
                x, distance = near_halfway(e, function)
                print(f"{function}({x.hex()}): {distance:.1e} ulp from halfway")
        return
    print(HEADER)
    half_pi = PI / 2
    p1 = rounded_to_bits(half_pi, 33)
    p2 = rounded_to_bits(half_pi - p1, 33)
    p3 = Fraction(nearest(half_pi - p1 - p2))
    error = abs(half_pi - p1 - p2 - p3)
    print(f"// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 within 2^{math.floor(math.log2(error)) + 1}; the first two"
          " have 33 bits.")
    print(f"constexpr double kHalfPi1 = {hexd(float(p1))};")
    print(f"constexpr double kHalfPi2 = {hexd(float(p2))};")
    print(f"constexpr double kHalfPi3 = {hexd(float(p3))};")
    print(f"constexpr DoubleDouble kHalfPi = {{{', '.join(map(hexd, pair(half_pi)))}}};")
    print(f"constexpr double kTwoOverPi = {hexd(nearest(2 / PI))};")
    words = words_of_two_over_pi(40)
    print("// 2/pi = sum of kTwoOverPiWords[j] 2^(-32 (j + 1)), its first 1280 bits.")
    print("constexpr std::uint32_t kTwoOverPiWords[] = {")
    for i in range(0, len(words), 6):
        print("    " + ", ".join(f"0x{w:08x}" for w in words[i:i + 6]) + ",")
    print("};")
    print("// {sin, cos} of i/128 for i = 0..102, which covers [0, pi/4] with a little to spare.")
    print("struct TableValue {")
    print("    DoubleDouble value;")
    print("    double head;  // value to 26 bits, whose product with 27 bits is exact")
    print("    double rest;  // value - head, to the nearest double")
    print("};")
    print("constexpr TableValue kSineCosineAt[][2] = {")
    for i in range(0, 103):
        values = []
        for v in sine_cosine(Fraction(i, 128)):
            hi, lo = pair(v)
            head = rounded_to_bits(v, 26) if v else Fraction(0)
            values.append(f"{{{{{hexd(hi)}, {hexd(lo)}}}, {hexd(float(head))}, {hexd(nearest(v - head))}}}")
        print(f"    {{{values[0]}, {values[1]}}},")
    print("};")
    fact = 1
    coefficients = []
    for n in range(1, 15):
        fact *= n
        sign = -1 if (n // 2) % 2 else 1
        coefficients.append(pair(Fraction(sign, fact)))
    print("// (-1)^(n/2) / n! for n = 1..14")
    print("constexpr DoubleDouble kTaylor[] = {")
    for hi, lo in coefficients:
        print(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    print("};")
    print()
    print("}  // namespace numeric::sine_cosine_tables")
    if "--check" in sys.argv:
        dist, e = closest_approach()
        print(f"closest approach: {float(dist):.6e} = 2^{math.log2(dist):.2f} in binade 2^{e}",
              file=sys.stderr)


main()
