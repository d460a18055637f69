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
