// SPDX-License-Identifier: MIT
// Number reading and conversions shared by opening, sending and receiving.
//
// Every operation that can fail gives an empty std::optional; none throws,
// wraps or has undefined behaviour, whatever it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads the number that a text begins with, the way the terminal reads its
// lists and its send box:
// - spaces, tabs and line feeds are removed wherever they stand; every other
//   character stays, so a carriage return ends the number;
// - "&H" or "&O" (either case) starts a hexadecimal or octal number; a value
//   up to 16 bits is signed 16-bit (&HFFFF is -1), a larger one up to 32 bits
//   is signed 32-bit;
// - otherwise an optional sign, digits, an optional period and digits, and an
//   optional exponent (E, e, D or d, an optional sign, at least one digit);
// - reading stops at the first character that cannot continue the number, and
//   a text with no digit gives 0.
// The period is the decimal point whatever the locale; digits are ASCII only.
// Empty when the number lies beyond the double range (1E400), or a
// hexadecimal or octal value beyond 32 bits.
std::optional<double> NumberFromText(std::u16string_view text);

// The largest whole number not above the value (-1.5 gives -2).
double RoundDown(double value);

// The nearest whole number, halves to the even neighbour (2.5 gives 2,
// -0.5 gives 0); empty when it lies outside the type's range, or for NaN.
std::optional<std::int32_t> ToInt32(double value);
std::optional<std::int16_t> ToInt16(double value);

// Both numbers converted by ToInt32, then the AND of the two 32-bit values.
std::optional<std::int32_t> BitAnd(double left, double right);

// The character that the ANSI code page gives a byte: Windows-1250, whose
// five unassigned bytes map to the C1 controls of the same value, as Windows
// maps them; on Windows the system's own ANSI code page. Empty outside 0-255.
std::optional<char16_t> CharFromByte(int value);
