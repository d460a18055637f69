#include "board.h"

#include <gtest/gtest.h>

namespace {

struct Latching {
    int byte;
    const char* reply;
    const char* lamps;
};

class BoardTest : public testing::TestWithParam<Latching> {};

TEST_P(BoardTest, LatchesTheByteAndAnswersWithItsBits)
{
    Cd4094 chip;
    Latch(chip, 0xFF);
    Latch(chip, static_cast<std::uint8_t>(GetParam().byte));
    EXPECT_EQ(Reply(static_cast<std::uint8_t>(GetParam().byte), chip), GetParam().reply);
    EXPECT_EQ(Lamps(chip), GetParam().lamps);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, BoardTest,
    testing::Values(
        Latching{44, "44 = 00101100\r\n", "Q1 ○  Q2 ○  Q3 ●  Q4 ●  Q5 ○  Q6 ●  Q7 ○  Q8 ○"},
        Latching{0, "0 = 00000000\r\n", "Q1 ○  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ○"},
        Latching{1, "1 = 00000001\r\n", "Q1 ●  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ○"},
        Latching{128, "128 = 10000000\r\n", "Q1 ○  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ●"},
        Latching{255, "255 = 11111111\r\n", "Q1 ●  Q2 ●  Q3 ●  Q4 ●  Q5 ●  Q6 ●  Q7 ●  Q8 ●"}));

TEST(Cd4094, OutputsChangeOnlyOnTheStrobe)
{
    Cd4094 chip;
    chip.clock(true);
    EXPECT_FALSE(chip.outputs()[0]);
    chip.strobe();
    EXPECT_TRUE(chip.outputs()[0]);
    chip.clock(false);
    EXPECT_TRUE(chip.outputs()[0]);
    EXPECT_FALSE(chip.outputs()[1]);
    chip.strobe();
    EXPECT_FALSE(chip.outputs()[0]);
    EXPECT_TRUE(chip.outputs()[1]);
}

} // namespace
