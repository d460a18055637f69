// SPDX-License-Identifier: MIT
// What a device or a server may make of the settings asked, and what the
// library then says: one table for every kind of port, so that a tty, a
// Windows driver and a network server that hold the same are refused with
// the same words, the frame checked before the rate.
#pragma once

#include "line_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct Mismatch {
    const char* name;
    LineSettings asked;
    HeldSettings held;
    // Empty when the port opens.
    std::vector<std::string> details;
    Reason reason;
};

inline void PrintTo(const Mismatch& row, std::ostream* out) { *out << row.name; }

inline std::vector<Mismatch> Mismatches()
{
    const LineSettings asked8N1{2400, Parity::None, 8, StopBits::One};
    return {
        {"holdsWhatWasAsked", asked8N1, {2400, 0, 8, 0}, {}, Reason::RefusesSettings},
        {"aRateWithinTwoPercent", asked8N1, {2447, 0, 8, 0}, {}, Reason::RefusesSettings},
        {"anotherRate", asked8N1, {9600, 0, 8, 0}, {"2400", "9600"}, Reason::BaudRateOff},
        {"eightDataBitsForSeven", {2400, Parity::Even, 7, StopBits::One}, {2400, 2, 8, 0},
         {"8", "2", "0", "7", "2", "0"}, Reason::RefusesSettings},
        {"noParityForOdd", {2400, Parity::Odd, 8, StopBits::One}, {2400, 0, 8, 0},
         {"8", "0", "0", "8", "1", "0"}, Reason::RefusesSettings},
        {"spaceParityForMark", {2400, Parity::Mark, 8, StopBits::One}, {2400, 4, 8, 0},
         {"8", "4", "0", "8", "3", "0"}, Reason::RefusesSettings},
        {"oneStopBitForTwo", {2400, Parity::None, 8, StopBits::Two}, {2400, 0, 8, 0},
         {"8", "0", "0", "8", "0", "2"}, Reason::RefusesSettings},
        {"oneStopBitForOneAndAHalf", {2400, Parity::None, 5, StopBits::OneAndAHalf}, {2400, 0, 5, 0},
         {"5", "0", "0", "5", "0", "1"}, Reason::RefusesSettings},
        // The frame is told first, whatever the rate.
        {"anotherFrameAndRate", {2400, Parity::Even, 7, StopBits::One}, {9600, 0, 8, 0},
         {"8", "0", "0", "7", "2", "0"}, Reason::RefusesSettings},
    };
}

// What the port said when it refused, or nothing when it opened: as the row says.
inline void ExpectSaidAsTheRow(const std::optional<Said>& said, const Mismatch& row)
{
    ASSERT_EQ(said.has_value(), !row.details.empty());
    if (said) {
        EXPECT_EQ(said->reason, row.reason);
        EXPECT_EQ(said->details, row.details);
    }
}
