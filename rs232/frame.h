// SPDX-License-Identifier: MIT
// How a character is framed on a serial line: its data bits, its parity
// and its stop bits, as the library asks a device for them and the board's
// UART reads them; and the modem's input lines. One model for both.
#pragma once

#include <optional>
#include <string>

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndAHalf, Two };

struct Frame {
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

inline bool operator==(const Frame& a, const Frame& b)
{
    return a.dataBits == b.dataBits && a.parity == b.parity && a.stopBits == b.stopBits;
}
inline bool operator!=(const Frame& a, const Frame& b) { return !(a == b); }

// Whole stop bits on the wire: a UART sends one and a half as two.
int StopBitsOnTheWire(StopBits stopBits);

// A frame as a lesson writes it, data bits, parity letter and stop bits:
// "8N1", "7E1", "5N1.5".
std::string FrameText(const Frame& frame);
// Such a text read back, the letter in either case; empty when it is not one.
std::optional<Frame> FrameFromText(const std::string& text);

// The modem's input lines, in the bits of its status register: INPUTS gives
// them so, and RFC 2217's NOTIFY-MODEMSTATE carries them so.
enum InputLineBit : int { kClearToSend = 16, kDataSetReady = 32, kRingIndicator = 64, kCarrierDetect = 128 };
constexpr int kAllInputLines = kClearToSend | kDataSetReady | kRingIndicator | kCarrierDetect;
