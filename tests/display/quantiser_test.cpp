// The quantiser and error tables behind the 16-, 15- and 8-bit converters.
#include "display/quantiser.h"

#include <gtest/gtest.h>

namespace display {
namespace {

int at(int value) {
    return QuantiserTables::index(value);
}

struct FieldCase {
    int bitsPerPixel;
    std::uint16_t blueMask, greenMask, redMask;
};

// The tables' largest values are the fields' masks: 5:6:5, 5:5:5 and 3:3:2 from the top.
const FieldCase kFields[] = {
    {16, 0x001F, 0x07E0, 0xF800},
    {15, 0x001F, 0x03E0, 0x7C00},
    {8, 0x03, 0x1C, 0xE0},
};

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, SpanTheirMaskFromBelowZeroToBeyond255) {
    const FieldCase& f = GetParam();
    const QuantiserTables q = buildQuantiserTables(f.bitsPerPixel);
    EXPECT_EQ(q.blue[at(-128)] | q.green[at(-128)] | q.red[at(-128)], 0);
    EXPECT_EQ(q.blue[at(0)] | q.green[at(0)] | q.red[at(0)], 0);
    EXPECT_EQ(q.blue[at(255)], f.blueMask);
    EXPECT_EQ(q.green[at(255)], f.greenMask);
    EXPECT_EQ(q.red[at(255)], f.redMask);
    EXPECT_EQ(q.blue[at(383)], f.blueMask);
    EXPECT_EQ(q.green[at(383)], f.greenMask);
    EXPECT_EQ(q.red[at(383)], f.redMask);
    for (int v = -127; v < 384; ++v) {
        ASSERT_GE(q.blue[at(v)], q.blue[at(v - 1)]) << v;
        ASSERT_GE(q.green[at(v)], q.green[at(v - 1)]) << v;
        ASSERT_GE(q.red[at(v)], q.red[at(v - 1)]) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Fields, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::to_string(info.param.bitsPerPixel); });

struct ErrorCase {
    int value;
    int blueError;   // 2-bit quantiser
    int greenError;  // 3-bit quantiser
};

// Levels of 85 (2 bits) and 255/7 (3 bits); half the remainder, rounded toward minus infinity;
// nothing at either end of the range.
const ErrorCase kErrors[] = {
    {100, 7, -5},                // green: 100 - 109 = -9, halved down to -5
    {43, -21, 3},                // blue: 43 - 85 = -42
    {60, -13, -6},               // 60 - 85 = -25 and 60 - 72 = -12
    {200, 15, 9},  {20, 0, -8},  // blue at its lowest level keeps its error
    {230, 0, 6},                 // blue at its highest level
    {0, 0, 0},     {-40, 0, 0}, {255, 0, 0}, {300, 0, 0},
};

TEST(EightBitErrors, AreHalfTheQuantisationError) {
    const QuantiserTables q = buildQuantiserTables(8);
    for (const ErrorCase& e : kErrors) {
        EXPECT_EQ(q.blueError[at(e.value)], e.blueError) << e.value;
        EXPECT_EQ(q.greenError[at(e.value)], e.greenError) << e.value;
    }
}

}  // namespace
}  // namespace display
