#include "uart.h"

#include <cmath>

namespace {

constexpr int kFrameBits = 10;

// The line at a time after the start bit began, in sender bit times.
bool LineAt(std::uint8_t sent, double bitTime)
{
    if (bitTime < 0)
        return true;
    const int bit = static_cast<int>(std::floor(bitTime));
    if (bit == 0)
        return false;
    if (bit <= 8)
        return (sent >> (bit - 1)) & 1;
    return true;
}

} // namespace

std::vector<std::uint8_t> ReceivedAt(std::uint8_t sent, double sendBaud, double receiveBaud)
{
    // Times in the receiver's bit times; the sender's bit is this long.
    const double sendBit = receiveBaud / sendBaud;
    const auto line = [&](double time) { return LineAt(sent, time / sendBit); };
    const double end = kFrameBits * sendBit;

    std::vector<std::uint8_t> received;
    double start = 0;
    while (true) {
        bool framed = !line(start + 0.5);
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            byte = static_cast<std::uint8_t>(byte | (line(start + 1.5 + bit) ? 1 << bit : 0));
        framed = framed && line(start + 9.5);
        if (framed)
            received.push_back(byte);
        // The next fall of the line after the stop sample, at one of the
        // sender's bit edges; none once the frame is over.
        const double after = start + 9.5;
        double next = std::ceil(after / sendBit) * sendBit;
        while (next < end && !(line(next - sendBit / 2) && !line(next + sendBit / 2)))
            next += sendBit;
        if (next >= end)
            return received;
        start = next;
    }
}
