// The tables and coefficients of exp2Float and log2Float, shared by the scalar functions and
// their lanes.
//
// From the single-precision exp2 and log2 of Arm's optimized-routines,
// Copyright (c) 2017-2018, Arm Limited, SPDX-License-Identifier: MIT.
#pragma once

#include <cstdint>

namespace numeric::float_powers {

// 2^x: x = k/32 + r with |r| <= 1/64; 2^(k/32) from the table (its bits less k's exponent
// part), 2^r from a cubic.
inline constexpr int kExpTableBits = 5;
inline constexpr int kExpEntries = 1 << kExpTableBits;
inline constexpr std::uint64_t kExpTable[kExpEntries] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
inline constexpr double kExpShift = 0x1.8p+52 / kExpEntries;
inline constexpr double kExpPoly[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3,
                                       0x1.62e42ff0c52d6p-1};

// log2(x): x = 2^k z with z in [0x3f330000, 2 * 0x3f330000); z/c - 1 small for the c near z's
// sixteenth of that range, log2(c) from the table, log2(1 + r) from a quartic.
inline constexpr int kLogTableBits = 4;
inline constexpr int kLogEntries = 1 << kLogTableBits;
struct LogEntry {
    double invc;
    double logc;
};
inline constexpr LogEntry kLogTable[kLogEntries] = {
    {0x1.661ec79f8f3bep+0, -0x1.efec65b963019p-2}, {0x1.571ed4aaf883dp+0, -0x1.b0b6832d4fca4p-2},
    {0x1.49539f0f010bp+0, -0x1.7418b0a1fb77bp-2},  {0x1.3c995b0b80385p+0, -0x1.39de91a6dcf7bp-2},
    {0x1.30d190c8864a5p+0, -0x1.01d9bf3f2b631p-2}, {0x1.25e227b0b8eap+0, -0x1.97c1d1b3b7afp-3},
    {0x1.1bb4a4a1a343fp+0, -0x1.2f9e393af3c9fp-3}, {0x1.12358f08ae5bap+0, -0x1.960cbbf788d5cp-4},
    {0x1.0953f419900a7p+0, -0x1.a6f9db6475fcep-5}, {0x1p+0, 0x0p+0},
    {0x1.e608cfd9a47acp-1, 0x1.338ca9f24f53dp-4},  {0x1.ca4b31f026aap-1, 0x1.476a9543891bap-3},
    {0x1.b2036576afce6p-1, 0x1.e840b4ac4e4d2p-3},  {0x1.9c2d163a1aa2dp-1, 0x1.40645f0c6651cp-2},
    {0x1.886e6037841edp-1, 0x1.88e9c2c1b9ff8p-2},  {0x1.767dcf5534862p-1, 0x1.ce0a44eb17bccp-2},
};
inline constexpr double kLogPoly[4] = {-0x1.712b6f70a7e4dp-2, 0x1.ecabf496832ep-2,
                                       -0x1.715479ffae3dep-1, 0x1.715475f35c8b8p0};
inline constexpr std::uint32_t kLogOffset = 0x3f330000;

}  // namespace numeric::float_powers
