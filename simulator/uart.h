// SPDX-License-Identifier: MIT
// What a UART listening at one baud rate makes of a byte sent at another:
// the model behind both the garbling and the board's diagram of the wire.
//
// The byte goes out as a frame: a start bit (low), the data bits, least
// significant first, a parity bit when there is one, and the stop bits
// (high), the line high (idle) before and after. The board's receiver has a
// frame of its own (8N1 unless told): it waits for the line to fall, samples
// it in the middle of each of its own bit times, start bit first, and takes
// a byte when the start sample is low, the parity sample (where its frame
// has one) agrees with the data, and the stop sample is high. A start sample
// that is high is a glitch, a parity sample that disagrees a parity error,
// and a stop sample that is low a framing error; none gives a byte. After
// each frame it waits for the next fall of the line. At the same rate and
// frame a byte passes unchanged; at another, the bits it samples are the
// wrong ones, and one byte sent may give none, one, or two.
#pragma once

#include "frame.h"

#include <cstdint>
#include <vector>

struct WireBit {
    enum class Kind { Start, Data, Parity, Stop };
    Kind kind;
    // Which data bit (0 the least significant) or stop bit.
    int index;
    bool level;
};

// The frame as the terminal sends it, one entry per bit time.
std::vector<WireBit> FrameOnTheWire(std::uint8_t byte, const Frame& shape);

struct Sample {
    // When the receiver looked, in the sender's bit times from the fall
    // that began the frame.
    double at;
    bool level;
};

// One frame as the receiver found it.
struct Reception {
    enum class Outcome { Byte, FramingError, ParityError, Glitch };
    // Where the line fell for it, in the sender's bit times.
    double start;
    // The start sample, the data samples (least significant first), the
    // parity sample where the receiver's frame has one, and the stop sample.
    std::vector<Sample> samples;
    int dataBits;
    Outcome outcome;
    // The data samples as a byte, whatever the outcome.
    std::uint8_t byte;
};

// Every frame a receiver with its own frame finds in one byte sent, in order.
std::vector<Reception> Receptions(std::uint8_t sent, const Frame& shape, double sendBaud, double receiveBaud,
                                  const Frame& receiveShape = {});

// The bytes taken: those receptions that gave one. 8N1 unless told.
std::vector<std::uint8_t> ReceivedAt(std::uint8_t sent, double sendBaud, double receiveBaud,
                                     const Frame& shape = {}, const Frame& receiveShape = {});
