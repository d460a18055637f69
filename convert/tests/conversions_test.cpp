// SPDX-License-Identifier: MIT
#include "convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each case holds one input and the result expected from each narrowing; an empty optional means
// the value, once rounded, lies outside the type or is not finite.
struct Rounding {
    double value;
    std::optional<std::int32_t> int32;
    std::optional<std::int16_t> int16;
};

class RoundingTest : public testing::TestWithParam<Rounding> {};

// Both conversions are checked on every case, so one table covers the int32 and int16 ranges at
// once.
TEST_P(RoundingTest, RoundsHalvesToEvenAndFailsOutsideTheRange)
{
    EXPECT_EQ(ToInt32(GetParam().value), GetParam().int32);
    EXPECT_EQ(ToInt16(GetParam().value), GetParam().int16);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const std::optional<std::int32_t> kNo32;
const std::optional<std::int16_t> kNo16;

// Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4, -0.5 to 0), while values just off a
// half go to the nearest (2.5000001 to 3).
INSTANTIATE_TEST_SUITE_P(
    Halves, RoundingTest,
    testing::Values(Rounding{2.5, 2, 2}, Rounding{3.5, 4, 4}, Rounding{-2.5, -2, -2}, Rounding{-0.5, 0, 0},
                    Rounding{0.5, 0, 0}, Rounding{1.5, 2, 2}, Rounding{2.4999999, 2, 2},
                    Rounding{2.5000001, 3, 3}, Rounding{-3.5, -4, -4}, Rounding{1200.7, 1201, 1201}));

// The range is checked after rounding: 32767.5 becomes 32768, which fits int32 but not int16,
// while -32768.5 becomes the even -32768 and still fits int16.
INSTANTIATE_TEST_SUITE_P(
    Limits, RoundingTest,
    testing::Values(Rounding{32767.0, 32767, 32767}, Rounding{32766.5, 32766, 32766},
                    Rounding{32767.5, 32768, kNo16}, Rounding{-32768.5, -32768, -32768},
                    Rounding{-32769.0, -32769, kNo16}, Rounding{2147483647.0, 2147483647, kNo16},
                    Rounding{2147483647.5, kNo32, kNo16}, Rounding{-2147483648.5, -2147483648, kNo16},
                    Rounding{-2147483649.0, kNo32, kNo16}, Rounding{9e9, kNo32, kNo16},
                    Rounding{kInfinity, kNo32, kNo16}, Rounding{-kInfinity, kNo32, kNo16},
                    Rounding{std::nan(""), kNo32, kNo16}));

// A negative fraction goes down, not towards zero: -0.5 gives -1.
TEST(RoundDown, GoesTowardsMinusInfinity)
{
    EXPECT_EQ(RoundDown(-1.5), -2.0);
    EXPECT_EQ(RoundDown(1200.7), 1200.0);
    EXPECT_EQ(RoundDown(-0.5), -1.0);
    EXPECT_EQ(RoundDown(7.0), 7.0);
}

struct Anding {
    double left;
    double right;
    std::optional<std::int32_t> result;
};

class BitAndTest : public testing::TestWithParam<Anding> {};

// The operands are rounded half to even before the and: 3.5 & 255 gives 4, 300 & 255 gives 44 (300
// is 256 + 44), -5 & 255 gives 251 in two's complement, and an operand beyond int32 gives no
// result.
TEST_P(BitAndTest, AndsTheRoundedValues)
{
    EXPECT_EQ(BitAnd(GetParam().left, GetParam().right), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitAndTest,
    testing::Values(Anding{-1, 255, 255}, Anding{2.5, 255, 2}, Anding{3.5, 255, 4}, Anding{9, 7, 1},
                    Anding{300, 255, 44}, Anding{-5, 255, 251}, Anding{-0.5, 7, 0}, Anding{-1, 7, 7},
                    Anding{-2147483648.0, -1, -2147483648}, Anding{9e9, 255, kNo32},
                    Anding{255, 2147483648.0, kNo32}));

} // namespace
