// SPDX-License-Identifier: MIT
#include "uart.h"

#include <cmath>

namespace {

// Counts the ones in the low dataBits bits. Odd parity sets the bit when that count is even, so
// the total comes out odd. For 44, which has three ones, even parity gives 1 and odd gives 0. Mark
// gives 1, and Space and None give 0.
bool ParityBit(std::uint8_t byte, const Frame& shape)
{
    int ones = 0;
    for (int bit = 0; bit < shape.dataBits; ++bit)
        ones += (byte >> bit) & 1;
    switch (shape.parity) {
    case Parity::Odd: return ones % 2 == 0;
    case Parity::Even: return ones % 2 == 1;
    case Parity::Mark: return true;
    case Parity::Space:
    case Parity::None: break;
    }
    return false;
}

} // namespace

std::vector<WireBit> FrameOnTheWire(std::uint8_t byte, const Frame& shape)
{
    // Entry 0 is the low start bit, and the stop bits are always high. An 8N1 frame therefore has
    // 1 + 8 + 0 + 1 = 10 entries, one per sender bit time.
    std::vector<WireBit> frame{{WireBit::Kind::Start, 0, false}};
    for (int bit = 0; bit < shape.dataBits; ++bit)
        frame.push_back({WireBit::Kind::Data, bit, ((byte >> bit) & 1) != 0});
    if (shape.parity != Parity::None)
        frame.push_back({WireBit::Kind::Parity, 0, ParityBit(byte, shape)});
    for (int stop = 0; stop < StopBitsOnTheWire(shape.stopBits); ++stop)
        frame.push_back({WireBit::Kind::Stop, stop, true});
    return frame;
}

std::vector<Reception> Receptions(std::uint8_t sent, const Frame& shape, double sendBaud, double receiveBaud,
                                  const Frame& receiveShape)
{
    const std::vector<WireBit> frame = FrameOnTheWire(sent, shape);
    const double frameEnd = static_cast<double>(frame.size());
    // The line at a time in the sender's bit times: idle before and after.
    const auto line = [&](double time) {
        if (time < 0 || time >= frameEnd)
            return true;
        // floor picks the bit that the time falls in: 4.75 reads frame[4].
        return frame[static_cast<std::size_t>(std::floor(time))].level;
    };
    // One of the receiver's bit times, in the sender's.
    const double receiveBit = sendBaud / receiveBaud;

    std::vector<Reception> found;
    double start = 0;
    while (true) {
        const int dataBits = receiveShape.dataBits;
        const bool hasParity = receiveShape.parity != Parity::None;
        Reception reception{start, {}, dataBits, Reception::Outcome::Byte, 0};
        // There are dataBits + 2 samples, or + 3 with parity, each in the middle of its receiver
        // bit. With receiveBit 0.5 and start 0, they fall at 0.25, 0.75, and so on up to 4.75.
        for (int k = 0; k < dataBits + (hasParity ? 3 : 2); ++k) {
            const double at = start + (k + 0.5) * receiveBit;
            reception.samples.push_back({at, line(at)});
        }
        // The byte comes from samples 1 to dataBits whatever the outcome turns out to be, so the
        // diagrams can show what was latched.
        for (int bit = 0; bit < dataBits; ++bit) {
            if (reception.samples[static_cast<std::size_t>(bit) + 1].level)
                reception.byte = static_cast<std::uint8_t>(reception.byte | 1 << bit);
        }
        // The checks run in order glitch, parity, framing; the first that applies decides the
        // outcome.
        if (reception.samples.front().level)
            reception.outcome = Reception::Outcome::Glitch;
        else if (hasParity && reception.samples[static_cast<std::size_t>(dataBits) + 1].level != ParityBit(reception.byte, receiveShape))
            reception.outcome = Reception::Outcome::ParityError;
        else if (!reception.samples.back().level)
            reception.outcome = Reception::Outcome::FramingError;
        const double stopSample = reception.samples.back().at;
        found.push_back(std::move(reception));
        // The next fall of the line after the stop sample, at one of the
        // sender's bit edges; none once the frame is over.
        double next = std::ceil(stopSample);
        // A fall is an edge where the line is high half a bit before and low half a bit after. In
        // half44 the stop sample is at 4.75, so the search starts at 5: line(4.5) is 1 and
        // line(5.5) is 0, so the next reception starts at 5.
        while (next < frameEnd && !(line(next - 0.5) && !line(next + 0.5)))
            next += 1;
        // The line is idle after the frame, so there can be no further fall and the search ends.
        if (next >= frameEnd)
            return found;
        start = next;
    }
}

std::vector<std::uint8_t> ReceivedAt(std::uint8_t sent, double sendBaud, double receiveBaud, const Frame& shape,
                                     const Frame& receiveShape)
{
    std::vector<std::uint8_t> bytes;
    for (const Reception& reception : Receptions(sent, shape, sendBaud, receiveBaud, receiveShape)) {
        if (reception.outcome == Reception::Outcome::Byte)
            bytes.push_back(reception.byte);
    }
    return bytes;
}
