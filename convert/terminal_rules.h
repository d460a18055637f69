// SPDX-License-Identifier: MIT
// The terminal's rules for turning what the user typed into calls on the
// serial line, and what the line brings into text: the six lists into the
// arguments of an open, the send box into one byte, a received value into a
// character of the receive box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct OpenArguments {
    std::int16_t port;
    std::int32_t baudRate;
    std::int16_t parity;
    std::int16_t dataBits;
    std::int16_t stopBits;
    std::int16_t sendTimeout;
    std::int16_t bufferSize;
};

// Why no open is to be attempted: which list (0 the port ... 5 the buffer)
// and what is wrong with its text.
struct OpenFault {
    enum class Kind {
        // Too large to be read as a number at all (1E400).
        TooLargeToRead,
        // Too large for the port's And 7.
        NotAPortNumber,
        // The port is 0: its number And 7 is 0.
        NoPort,
        // Beyond -2147483648 to 2147483647, the baud rate's width.
        BeyondInt32,
        // Beyond -32768 to 32767, the width of the others.
        BeyondInt16,
    };
    std::size_t list;
    Kind kind;
};

// The texts of the port, baud-rate, parity, data-bits, stop-bits and buffer
// lists, in that order. Each is read by NumberFromText and rounded down; the
// port is that number And 7. Empty when no open is to be attempted: the port
// is 0, or a number does not fit the width it is passed in (a buffer of
// 100000, a baud rate beyond 32 bits, 1E400 anywhere); then *fault, when
// given, says which list and what is wrong with its text.
std::optional<OpenArguments> OpenArgumentsFromTexts(const std::array<std::u16string_view, 6>& texts,
                                                    OpenFault* fault = nullptr);

// The port that a port list's text names: its number rounded down, And 7.
// Empty for 0 or a number too large to read.
std::optional<std::int16_t> PortFromText(std::u16string_view text);

// How much of the end of the send box's text ByteToSend reads.
constexpr std::size_t kByteToSendReads = 5;

// The byte that a change of the send box sends, given the box's text with
// CR LF line ends, whole or its last kByteToSendReads characters: when the
// text ends with a line feed, the number read from its last five
// characters, And 255. Empty when nothing is to be sent: the text does not
// end with a line feed, or the number lies beyond 32 bits.
std::optional<std::uint8_t> ByteToSend(std::u16string_view text);

// What one value from READBYTE adds to the receive box: a byte 0-255 its
// Windows-1250 character, a carriage return (13) a line break, given as
// u'\n'. Empty for what adds nothing: a line feed (10), and -1 or any value
// that is no byte.
std::optional<char16_t> ReceivedCharacter(std::int16_t value);
