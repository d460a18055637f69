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

// UTF-16 as UTF-8, for words about what was typed.
std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

} // namespace

std::optional<OpenArguments> OpenArgumentsFromTexts(const std::array<std::u16string_view, 6>& texts,
                                                    std::string* whyNot)
{
    static constexpr const char* kNames[] = {"port",           "baud rate",     "parity code",
                                             "data bits",      "stop-bits code", "buffer number"};
    const auto fail = [&](std::size_t list, const char* what) -> std::optional<OpenArguments> {
        if (whyNot)
            *whyNot = std::string("The ") + kNames[list] + " \"" + Utf8(texts[list]) + "\" " + what;
        return std::nullopt;
    };
    std::array<double, 6> numbers{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto number = WholeNumber(texts[i]);
        if (!number)
            return fail(i, "is too large to be read as a number.");
        numbers[i] = *number;
    }
    const auto port = BitAnd(numbers[0], 7);
    if (!port)
        return fail(0, "is too large to be read as a port number.");
    if (*port == 0)
        return fail(0, "names no port: the port is its number And 7, which is 0. Pick COM1 to COM7.");
    const auto baudRate = ToInt32(numbers[1]);
    if (!baudRate)
        return fail(1, "does not fit: it must lie within -2147483648 to 2147483647.");
    std::array<std::int16_t, 6> small{};
    for (std::size_t i = 2; i < texts.size(); ++i) {
        const auto value = ToInt16(numbers[i]);
        if (!value)
            return fail(i, "does not fit: it must lie within -32768 to 32767.");
        small[i] = *value;
    }
    return OpenArguments{static_cast<std::int16_t>(*port), *baudRate, small[2], small[3], small[4], 100, small[5]};
}

std::optional<std::int16_t> PortFromText(std::u16string_view text)
{
    const auto number = WholeNumber(text);
    const auto port = number ? BitAnd(*number, 7) : std::nullopt;
    if (!port || *port == 0)
        return std::nullopt;
    return static_cast<std::int16_t>(*port);
}

std::string OpenedSettings(const OpenArguments& call)
{
    static constexpr const char* kParities[] = {"no parity", "odd parity", "even parity", "mark parity",
                                                "space parity"};
    static constexpr const char* kStops[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
    const auto named = [](auto& names, std::int16_t code, const char* otherwise) {
        return code >= 0 && std::size_t(code) < std::size(names) ? std::string(names[code])
                                                                 : otherwise + std::to_string(code);
    };
    return std::to_string(call.baudRate) + " baud, " + std::to_string(call.dataBits) + " data bits, "
        + named(kParities, call.parity, "parity code ") + ", " + named(kStops, call.stopBits, "stop-bits code ");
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
