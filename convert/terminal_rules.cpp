#include "terminal_rules.h"

#include "convert.h"

#include <algorithm>

namespace {

std::optional<double> WholeNumber(std::u16string_view text)
{
    const auto number = NumberFromText(text);
    if (!number)
        return std::nullopt;
    return RoundDown(*number);
}

} // namespace

std::optional<OpenArguments> OpenArgumentsFromTexts(const std::array<std::u16string_view, 6>& texts)
{
    std::array<double, 6> numbers{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto number = WholeNumber(texts[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    const auto port = BitAnd(numbers[0], 7);
    if (!port || *port == 0)
        return std::nullopt;
    const auto baudRate = ToInt32(numbers[1]);
    const auto parity = ToInt16(numbers[2]);
    const auto dataBits = ToInt16(numbers[3]);
    const auto stopBits = ToInt16(numbers[4]);
    const auto bufferSize = ToInt16(numbers[5]);
    if (!baudRate || !parity || !dataBits || !stopBits || !bufferSize)
        return std::nullopt;
    return OpenArguments{static_cast<std::int16_t>(*port), *baudRate, *parity, *dataBits, *stopBits,
                         100, *bufferSize};
}

std::optional<std::uint8_t> ByteToSend(std::u16string_view text)
{
    if (text.empty() || text.back() != u'\n')
        return std::nullopt;
    const auto tail = text.substr(text.size() - std::min<std::size_t>(text.size(), 5));
    const auto number = NumberFromText(tail);
    if (!number)
        return std::nullopt;
    const auto low = BitAnd(*number, 255);
    if (!low)
        return std::nullopt;
    return static_cast<std::uint8_t>(*low);
}

std::optional<char16_t> ReceivedCharacter(std::int16_t value)
{
    if (value == 13)
        return u'\n';
    if (value == 10)
        return std::nullopt;
    return CharFromByte(value);
}
