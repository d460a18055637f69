// SPDX-License-Identifier: MIT
// What a UART listening at one baud rate makes of a byte sent at another:
// the model behind both the garbling and the board's diagram of the wire.
//
// The byte goes out as a frame: a start bit (low), the data bits, least
// significant first, a parity bit when there is one, and the stop bits
// (high), the line high (idle) before and after. The board's receiver is
// 8N1: it waits for the line to fall, samples it in the middle of each of
// its own bit times, start bit first, and takes a byte when the start sample
// is low and the stop sample high. A start sample that is high is a glitch
// and a stop sample that is low a framing error; neither gives a byte. After
// each frame it waits for the next fall of the line. At the same rate an
// 8-bit frame passes unchanged; at another, the bits it samples are the
// wrong ones, and one byte sent may give none, one, or two.
#pragma once

#include <cstdint>
#include <vector>

enum class FrameParity { None, Odd, Even, Mark, Space };

// How the terminal frames a byte.
struct FrameShape {
    int dataBits = 8;
    FrameParity parity = FrameParity::None;
    int stopBits = 1;
};

struct WireBit {
    enum class Kind { Start, Data, Parity, Stop };
    Kind kind;
    // Which data bit (0 the least significant) or stop bit.
    int index;
    bool level;
};

// The frame as the terminal sends it, one entry per bit time.
std::vector<WireBit> FrameOnTheWire(std::uint8_t byte, const FrameShape& shape);

struct Sample {
    // When the receiver looked, in the sender's bit times from the fall
    // that began the frame.
    double at;
    bool level;
};

// One frame as the receiver found it.
struct Reception {
    enum class Outcome { Byte, FramingError, Glitch };
    // Where the line fell for it, in the sender's bit times.
    double start;
    // The start sample, the eight data samples (least significant first)
    // and the stop sample.
    std::vector<Sample> samples;
    Outcome outcome;
    // The data samples as a byte, whatever the outcome.
    std::uint8_t byte;
};

// Every frame the receiver finds in one byte sent, in order.
std::vector<Reception> Receptions(std::uint8_t sent, const FrameShape& shape, double sendBaud, double receiveBaud);

// The bytes taken: those receptions that gave one. 8N1 unless told.
std::vector<std::uint8_t> ReceivedAt(std::uint8_t sent, double sendBaud, double receiveBaud,
                                     const FrameShape& shape = {});
