// SPDX-License-Identifier: MIT
// Line settings as the library's callers number them, checked and turned
// into what is asked of the device.
#pragma once

#include "frame.h"
#include "reasons.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct LineSettings {
    std::int32_t baudRate;
    Parity parity;
    int dataBits;
    StopBits stopBits;
};

// Parity codes 0-4 (none, odd, even, mark, space), data bits 5-8, stop-bits
// codes 0-2 (one, one and a half, two), as a UART allows them together.
// Empty, with the reason, when the combination is not one a UART has.
std::optional<LineSettings> LineSettingsFromCodes(std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                                                  std::int16_t stopBits, Said* reason);

// How long a UART takes to send this many bytes with these settings.
std::chrono::microseconds TimeToSend(std::size_t bytes, const LineSettings& settings);

// True when a rate that a device holds is within 2 % of the one asked, as a
// UART at the far end still reads it.
bool CloseEnough(std::int64_t held, std::int32_t asked);

// What a device or a server holds, as read back after the settings were
// asked: the rate it makes, and the frame in the codes of LineSettingsFromCodes
// (a code outside them is what a device made of its own).
struct HeldSettings {
    std::int64_t baudRate;
    int parity;
    int dataBits;
    int stopBits;
};

// Whether a device holds what was asked, for every kind of port alike: the
// frame first, then the rate (within 2 %). The reason names what the device
// holds and what was asked; nothing when it holds the settings.
std::optional<Said> HeldAgainstAsked(const HeldSettings& held, const LineSettings& asked);
