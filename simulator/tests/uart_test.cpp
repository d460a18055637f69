// SPDX-License-Identifier: MIT
// The garbling of a byte sent at one rate and sampled at another. The
// expected bytes were worked out by hand from the bit timing: the sender's
// frame drawn in the receiver's bit times, sampled in the middle of each.
#include "uart.h"

#include <gtest/gtest.h>

namespace {

struct Sampling {
    const char* name;
    int byte;
    double sendBaud;
    double receiveBaud;
    std::vector<std::uint8_t> received;
};

void PrintTo(const Sampling& sampling, std::ostream* out) { *out << sampling.name; }

class UartTest : public testing::TestWithParam<Sampling> {};

TEST_P(UartTest, ReceivesWhatTheBitTimingGives)
{
    const Sampling& s = GetParam();
    EXPECT_EQ(ReceivedAt(static_cast<std::uint8_t>(s.byte), s.sendBaud, s.receiveBaud), s.received);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, UartTest,
    testing::Values(
        // The same rate: the byte itself.
        Sampling{"same44", 44, 2400, 2400, {44}},
        Sampling{"same0", 0, 2400, 2400, {0}},
        Sampling{"same255", 255, 9600, 9600, {255}},
        // Sent at half the rate: each sender bit is two receiver bits. 44
        // (frame 0 00110100 1, LSB first) is sampled 0 00000111 1 = 224, then
        // the line falls again at receiver bit 10: 0 01100001 1 = 134.
        Sampling{"half44", 44, 1200, 2400, {224, 134}},
        // 255: 0 01111111 1 = 254, and no fall after it.
        Sampling{"half255", 255, 1200, 2400, {254}},
        // 0: the stop sample falls in sender bit 4, still low: a framing
        // error, dropped; the line then only rises.
        Sampling{"half0", 0, 1200, 2400, {}},
        // Sent at double the rate: receiver bit k samples sender bit 2k+1.
        // 44 gives 0 10011111 1 (idle after bit 4): 249.
        Sampling{"double44", 44, 4800, 2400, {249}},
        // 255: the start sample lands on data bit 0, high: a glitch, no byte.
        Sampling{"double255", 255, 4800, 2400, {}}));

} // namespace

namespace {

// The frame and where the board sampled it, worked out by hand: the
// sender's frame in its own bit times, the board's samples in the middle of
// each of its bit times from the fall it saw.
struct Seen {
    double start;
    double firstSample;
    double lastSample;
    // Start, eight data bits least significant first, stop.
    const char* levels;
    Reception::Outcome outcome;
    int byte;
};

struct Framing {
    const char* name;
    int byte;
    Frame shape;
    double sendBaud;
    double receiveBaud;
    const char* frame;
    std::vector<Seen> seen;
};

void PrintTo(const Framing& framing, std::ostream* out) { *out << framing.name; }

std::string Levels(const std::vector<WireBit>& frame)
{
    std::string levels;
    for (const WireBit& bit : frame)
        levels += bit.level ? '1' : '0';
    return levels;
}

std::string Levels(const std::vector<Sample>& samples)
{
    std::string levels;
    for (const Sample& sample : samples)
        levels += sample.level ? '1' : '0';
    return levels;
}

class FrameTest : public testing::TestWithParam<Framing> {};

TEST_P(FrameTest, TheFrameAndTheSamplesAreThoseWorkedOutByHand)
{
    const Framing& f = GetParam();
    EXPECT_EQ(Levels(FrameOnTheWire(static_cast<std::uint8_t>(f.byte), f.shape)), f.frame);
    const std::vector<Reception> found = Receptions(static_cast<std::uint8_t>(f.byte), f.shape, f.sendBaud, f.receiveBaud);
    ASSERT_EQ(found.size(), f.seen.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(found[i].start, f.seen[i].start);
        ASSERT_EQ(found[i].samples.size(), 10u);
        EXPECT_DOUBLE_EQ(found[i].samples.front().at, f.seen[i].firstSample);
        EXPECT_DOUBLE_EQ(found[i].samples.back().at, f.seen[i].lastSample);
        EXPECT_EQ(Levels(found[i].samples), f.seen[i].levels);
        EXPECT_EQ(found[i].outcome, f.seen[i].outcome);
        EXPECT_EQ(found[i].byte, f.seen[i].byte);
    }
}

constexpr auto kByte = Reception::Outcome::Byte;
constexpr auto kFramingError = Reception::Outcome::FramingError;
constexpr auto kGlitch = Reception::Outcome::Glitch;

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    testing::Values(
        // Each sample in the middle of its bit.
        Framing{"same44", 44, {}, 2400, 2400, "0001101001", {{0, 0.5, 9.5, "0001101001", kByte, 44}}},
        // The board's bits are half the sender's: samples every half bit,
        // the stop sample in b3; the line falls again at b4.
        Framing{"half44", 44, {}, 1200, 2400, "0001101001",
                {{0, 0.25, 4.75, "0000001111", kByte, 224}, {5, 5.25, 9.75, "0011000011", kByte, 134}}},
        // The board's bits are two of the sender's: samples at 1, 3, ... 19,
        // from b0 on into the idle line.
        Framing{"double44", 44, {}, 4800, 2400, "0001101001", {{0, 1, 19, "0100111111", kByte, 249}}},
        // Even parity of three ones is 1, where the board looks for its stop bit.
        Framing{"parityAndTwoStops44", 44, {8, Parity::Even, StopBits::Two}, 2400, 2400, "000110100111",
                {{0, 0.5, 9.5, "0001101001", kByte, 44}}},
        // Odd parity puts a 0 there: a framing error.
        Framing{"oddParity44", 44, {8, Parity::Odd, StopBits::One}, 2400, 2400, "00011010001",
                {{0, 0.5, 9.5, "0001101000", kFramingError, 44}}},
        // 0 at half rate: the stop sample falls in b3, still low.
        Framing{"half0", 0, {}, 1200, 2400, "0000000001", {{0, 0.25, 4.75, "0000000000", kFramingError, 0}}},
        Framing{"same255", 255, {}, 2400, 2400, "0111111111", {{0, 0.5, 9.5, "0111111111", kByte, 255}}},
        // 255 at double rate: the start sample lands on b0, high.
        Framing{"double255", 255, {}, 4800, 2400, "0111111111", {{0, 1, 19, "1111111111", kGlitch, 255}}}));

} // namespace

namespace {

struct FrameMatch {
    const char* name;
    int byte;
    Frame sent;
    Frame listening;
    std::vector<std::uint8_t> received;
};

void PrintTo(const FrameMatch& match, std::ostream* out) { *out << match.name; }

class UartFrameTest : public testing::TestWithParam<FrameMatch> {};

TEST_P(UartFrameTest, ReceivesWhatTheFramesGiveAtTheSameRate)
{
    const FrameMatch& f = GetParam();
    EXPECT_EQ(ReceivedAt(static_cast<std::uint8_t>(f.byte), 2400, 2400, f.sent, f.listening), f.received);
}

constexpr Frame k8N1{8, Parity::None, StopBits::One};
constexpr Frame k7E1{7, Parity::Even, StopBits::One};
constexpr Frame k8E1{8, Parity::Even, StopBits::One};
constexpr Frame k8O1{8, Parity::Odd, StopBits::One};
constexpr Frame k7N1{7, Parity::None, StopBits::One};

INSTANTIATE_TEST_SUITE_P(
    Frames, UartFrameTest,
    testing::Values(
        FrameMatch{"same7E1", 44, k7E1, k7E1, {44}},
        FrameMatch{"same8E1", 45, k8E1, k8E1, {45}},
        FrameMatch{"same7N1", 44, k7N1, k7N1, {44}},
        // 7E1 to an 8N1 receiver: the parity bit (1, three ones in 0101100)
        // is read as bit 7: 44 + 128.
        FrameMatch{"sevenEvenToEightNone", 44, k7E1, k8N1, {172}},
        // 8N1 to an 8E1 receiver: the stop bit is read as parity; 45 has four
        // ones, so even parity wants 0: a parity error, nothing.
        FrameMatch{"noneToEven", 45, k8N1, k8E1, {}},
        // 44's three ones ask for the same 1 that the stop bit is.
        FrameMatch{"noneToEvenByChance", 44, k8N1, k8E1, {44}},
        // 8O1 to 8N1: the parity bit (0) is where the stop bit should be: a
        // framing error, and no fall after it.
        FrameMatch{"oddToNone", 44, k8O1, k8N1, {}}),
    [](const testing::TestParamInfo<FrameMatch>& info) { return info.param.name; });

} // namespace
