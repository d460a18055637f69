// SPDX-License-Identifier: MIT
#include "terminal_rules.h"

#include "convert.h"

#include <algorithm>

namespace {

// The sixth argument of OPENCOM, always the same: how long SENDBYTE may wait
// for the system to take a byte, in milliseconds.
constexpr std::int16_t kSendTimeoutMs = 100;

// A port is its list's number And 7: COM1 to COM7, and 0 for none.
constexpr double kPortBits = 7;
// A byte sent is the low eight bits of the line's number.
constexpr double kByteBits = 255;
// From the device: a carriage return ends a line, a line feed is dropped.
constexpr std::int16_t kCarriageReturn = 13;
constexpr std::int16_t kLineFeed = 10;

std::optional<double> WholeNumber(std::u16string_view text)
{
    const auto number = NumberFromText(text);
    if (!number)
        return std::nullopt;
    return RoundDown(*number);
}

} // namespace

std::optional<OpenArguments> OpenArgumentsFromTexts(const std::array<std::u16string_view, 6>& texts,
                                                    OpenFault* fault)
{
    const auto fail = [fault](std::size_t list, OpenFault::Kind kind) -> std::optional<OpenArguments> {
        if (fault)
            *fault = OpenFault{list, kind};
        return std::nullopt;
    };
    std::array<double, 6> numbers{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto number = WholeNumber(texts[i]);
        if (!number)
            return fail(i, OpenFault::Kind::TooLargeToRead);
        numbers[i] = *number;
    }
    const auto port = BitAnd(numbers[0], kPortBits);
    if (!port)
        return fail(0, OpenFault::Kind::NotAPortNumber);
    if (*port == 0)
        return fail(0, OpenFault::Kind::NoPort);
    const auto baudRate = ToInt32(numbers[1]);
    if (!baudRate)
        return fail(1, OpenFault::Kind::BeyondInt32);
    std::array<std::int16_t, 6> small{};
    for (std::size_t i = 2; i < texts.size(); ++i) {
        const auto value = ToInt16(numbers[i]);
        if (!value)
            return fail(i, OpenFault::Kind::BeyondInt16);
        small[i] = *value;
    }
    return OpenArguments{static_cast<std::int16_t>(*port), *baudRate, small[2], small[3], small[4], kSendTimeoutMs, small[5]};
}

std::optional<std::int16_t> PortFromText(std::u16string_view text)
{
    const auto number = WholeNumber(text);
    const auto port = number ? BitAnd(*number, kPortBits) : std::nullopt;
    if (!port || *port == 0)
        return std::nullopt;
    return static_cast<std::int16_t>(*port);
}

std::optional<std::uint8_t> ByteToSend(std::u16string_view text)
{
    if (text.empty() || text.back() != u'\n')
        return std::nullopt;
    const auto tail = text.substr(text.size() - std::min(text.size(), kByteToSendReads));
    const auto number = NumberFromText(tail);
    if (!number)
        return std::nullopt;
    const auto low = BitAnd(*number, kByteBits);
    if (!low)
        return std::nullopt;
    return static_cast<std::uint8_t>(*low);
}

std::optional<char16_t> ReceivedCharacter(std::int16_t value)
{
    if (value == kCarriageReturn)
        return u'\n';
    if (value == kLineFeed)
        return std::nullopt;
    return CharFromByte(value);
}
