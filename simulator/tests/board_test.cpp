// SPDX-License-Identifier: MIT
#include "board.h"

#include <gtest/gtest.h>

namespace {

// One case: a byte, the reply Reply gives after latching it, and the lamps Lamps shows for Q1 to
// Q8.
struct Latching {
    int byte;
    const char* reply;
    const char* lamps;
};

class BoardTest : public testing::TestWithParam<Latching> {};

TEST_P(BoardTest, LatchesTheByteAndAnswersWithItsBits)
{
    Cd4094 chip;
    // Latching 0xFF first lights every output, so each case also shows that a latch turns off the
    // bits its byte lacks.
    Latch(chip, 0xFF);
    Latch(chip, static_cast<std::uint8_t>(GetParam().byte));
    EXPECT_EQ(Reply(static_cast<std::uint8_t>(GetParam().byte), chip), GetParam().reply);
    EXPECT_EQ(Lamps(chip), GetParam().lamps);
}

// Q1 is the least significant bit: 44 is 00101100, with bits 2, 3 and 5 set, so Q3, Q4 and Q6 are
// lit, while the reply writes the bits most significant first.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BoardTest,
    testing::Values(
        Latching{44, "44 = 00101100\r\n", "Q1 ○  Q2 ○  Q3 ●  Q4 ●  Q5 ○  Q6 ●  Q7 ○  Q8 ○"},
        Latching{0, "0 = 00000000\r\n", "Q1 ○  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ○"},
        Latching{1, "1 = 00000001\r\n", "Q1 ●  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ○"},
        Latching{128, "128 = 10000000\r\n", "Q1 ○  Q2 ○  Q3 ○  Q4 ○  Q5 ○  Q6 ○  Q7 ○  Q8 ●"},
        Latching{255, "255 = 11111111\r\n", "Q1 ●  Q2 ●  Q3 ●  Q4 ●  Q5 ●  Q6 ●  Q7 ●  Q8 ●"}));

// clock(true) shifts a 1 into the first stage, but Q1 shows it only after strobe(); the next
// clock(false) moves that 1 along, and the next strobe shows it at Q2 with Q1 off.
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

namespace {

struct Shifting {
    const char* name;
    int before;
    int byte;
    // One character a step: the data bit set up, the clock's rising edge,
    // for each bit; then the strobe up and down.
    const char* data;
    // Each bit takes two steps, clock low then high, so clock reads 01 eight times and then 00;
    // for 44, sent most significant bit first, data reads 00 00 11 00 11 11 00 00 and then 00.
    const char* clock;
    const char* strobe;
    // Q1 to Q8 before the strobe and after it.
    const char* outputsBefore;
    const char* outputsAfter;
};

void PrintTo(const Shifting& shifting, std::ostream* out) { *out << shifting.name; }

std::string Outputs(const std::array<bool, 8>& outputs)
{
    std::string levels;
    for (const bool on : outputs)
        levels += on ? '1' : '0';
    return levels;
}

class RegisterTest : public testing::TestWithParam<Shifting> {};

TEST_P(RegisterTest, TheLinesShiftTheByteInMostSignificantBitFirstAndTheOutputsChangeAtTheStrobe)
{
    const Shifting& s = GetParam();
    Cd4094 chip;
    Latch(chip, static_cast<std::uint8_t>(s.before));
    const std::vector<RegisterStep> steps = LatchSteps(chip, static_cast<std::uint8_t>(s.byte));
    std::string data;
    std::string clock;
    std::string strobe;
    for (const RegisterStep& step : steps) {
        data += step.data ? '1' : '0';
        clock += step.clock ? '1' : '0';
        strobe += step.strobe ? '1' : '0';
    }
    EXPECT_EQ(data, s.data);
    EXPECT_EQ(clock, s.clock);
    EXPECT_EQ(strobe, s.strobe);
    // This is the first step with the strobe high, index 16 in both cases after the eight bit
    // pairs; before it the outputs must still show the old byte.
    const std::size_t strobed = std::string(s.strobe).find('1');
    for (std::size_t i = 0; i < strobed; ++i)
        EXPECT_EQ(Outputs(steps[i].outputs), s.outputsBefore) << "step " << i;
    EXPECT_EQ(Outputs(steps[strobed].outputs), s.outputsAfter);
    EXPECT_EQ(Outputs(steps.back().outputs), s.outputsAfter);

    // Latching the same byte must leave the outputs where the last step shows them, which ties the
    // steps to Latch.
    Latch(chip, static_cast<std::uint8_t>(s.byte));
    EXPECT_EQ(Outputs(chip.outputs()), s.outputsAfter) << "the diagram and the board disagree";
}

INSTANTIATE_TEST_SUITE_P(Bytes, RegisterTest,
                         testing::Values(Shifting{"fortyFour", 0, 44, "000011001111000000", "010101010101010100",
                                                  "000000000000000010", "00000000", "00110100"},
                                         Shifting{"oneAfterAllOn", 255, 1, "000000000000001111",
                                                  "010101010101010100", "000000000000000010", "11111111",
                                                  "10000000"}));

} // namespace
