// Arguments of the sine and cosine that every build checks, beside the random samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace numeric_test {

// Written bits (from the quad reference): the programs' typical angles, multiples of pi/2, both
// sides of the quick reduction's limit 2^19, large and the largest arguments, and both sides of
// the small arguments where sin x = x and cos x = 1.
struct SineCosineBits {
    double x;
    std::uint64_t sine;
    std::uint64_t cosine;
};

inline constexpr SineCosineBits kSineCosineBits[] = {
    {0x1.999999999999ap-4, 0x3fb98eaecb8bcb2c, 0x3fefd712f9a817c1},
    {0x1p-1, 0x3fdeaee8744b05f0, 0x3fec1528065b7d50},
    {0x1p+0, 0x3feaed548f090cee, 0x3fe14a280fb5068c},
    {0x1.0c152382d7366p+0, 0x3febb67ae8584cab, 0x3fdffffffffffffe},
    {0x1.0c152382d7365p+1, 0x3febb67ae8584cab, 0xbfdffffffffffffc},
    {-0x1.0c152382d7366p+0, 0xbfebb67ae8584cab, 0x3fdffffffffffffe},
    {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bcc, 0x3fe6a09e667f3bcd},
    {0x1.921fb54442d18p+0, 0x3ff0000000000000, 0x3c91a62633145c07},
    {0x1.921fb54442d18p+1, 0x3ca1a62633145c07, 0xbff0000000000000},
    {0x1.8p+0, 0x3fefeb7a9b2c6d8b, 0x3fb21bd54fc5f9a7},
    {0x1.4p+3, 0xbfe1689ef5f34f52, 0xbfead9ac890c6b1f},
    {0x1.9p+6, 0xbfe03425b78c4db8, 0x3feb981dbf665fdf},
    {0x1.0ep+10, 0xbfe4ce985cdd25e0, 0x3fe84fd858fd9a68},
    {0x1.c208p+11, 0xbf8f16eaee90f470, 0x3fefff0e58b2ce60},
    {0x1.81cd6c8b43958p+13, 0xbfe687d5890974a5, 0x3fe6b94c3bbe24b8},
    {0x1.194p+15, 0xbfde1b97226eab2b, 0xbfec3ce8ba5236a2},
    {-0x1.dp+2, 0xbfea56adb62a27b9, 0x3fe22c6f50dc3fbe},
    {0x1.fffffffffffffp+18, 0x3fc57481ec7171ca, 0x3fef8c1986cbbf43},
    {0x1p+19, 0x3fc57481ec90fde3, 0x3fef8c1986ca67fa},
    {0x1.0f0cf064dd592p+73, 0xbfeb453ab76bf397, 0x3fe0be2cef01c8f4},
    {0x1.6ac5b262ca1ffp+849, 0x3ff0000000000000, 0xbc214ae72e6ba22f},
    {0x1.fffffffffffffp+1023, 0x3f7452fc98b34e97, 0xbfefffe62ecfab75},
    {-0x1.fffffffffffffp+1023, 0xbf7452fc98b34e97, 0xbfefffe62ecfab75},
    {0x1p-26, 0x3e50000000000000, 0x3fefffffffffffff},
    {0x1.fffffffffffffp-27, 0x3e4fffffffffffff, 0x3fefffffffffffff},
    {0x1p-27, 0x3e40000000000000, 0x3ff0000000000000},
    {0x1.fffffffffffffp-28, 0x3e3fffffffffffff, 0x3ff0000000000000},
    {0x1.4f8b588e368f1p-17, 0x3ee4f8b588e1e8a2, 0x3feffffffff920c8},
};

// Where the quick stage cannot decide: the nearest a double comes to a multiple of pi/2 (at 2^849)
// and its neighbours, and results within 1e-6 to 1e-15 ulp of a halfway point between two
// doubles, built by tools/numeric/sine_cosine_tables.py --hard.
inline constexpr double kNearestToAMultiple = 0x1.6ac5b262ca1ffp+849;
inline const double kSineCosineHardest[] = {
    kNearestToAMultiple,
    std::nextafter(kNearestToAMultiple, 0.0),
    std::nextafter(kNearestToAMultiple, std::numeric_limits<double>::max()),
    0x1.001000002ef9bp-8,
    0x1.0010001ee7121p-12,
    0x1.0010699d46bf2p-17,
    0x1.003a9d3e03ca9p-20,
    0x1.184a0aa58192p-24,
    0x1.001000000939ap-8,
    0x1.00100006aceacp-12,
    0x1.00102f7d06736p-17,
    0x1.001bfe782ae4dp-20,
    0x1.0bbb307acafdcp-24};

}  // namespace numeric_test
