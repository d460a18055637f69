// SPDX-License-Identifier: MIT
#include "convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit's value, or -1 when c is no hex digit or its value is not below the radix. A non-digit
// starts out at the radix and so fails too, and '9' in radix 8 gives -1, which stops octal reading
// there.
int DigitValue(char c, int radix)
{
    int value = radix;
    if (IsDigit(c))
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < radix ? value : -1;
}

// The text without spaces, tabs and line feeds. Characters beyond ASCII can
// never continue a number, so they become a NUL, which stops the reading too.
std::string Squeezed(std::u16string_view text)
{
    std::string squeezed;
    squeezed.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        squeezed.push_back(c < 0x80 ? static_cast<char>(c) : '\0');
    }
    return squeezed;
}

// Digits are read until the first that DigitValue rejects, and no digits at all give 0. The check
// after each digit keeps the 64-bit sum far from overflow, since at most 0xFFFFFFFF * 16 + 15 is
// ever formed.
std::optional<double> RadixNumber(std::string_view digits, int radix)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c, radix);
        if (digit < 0)
            break;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // Up to 16 bits the value is taken as signed 16-bit, and beyond that as signed 32-bit. FFFF
    // gives -1, 10000 gives 65536, and FFFFFFFF gives -1.
    if (value <= 0xFFFFu)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The count of ASCII digits from 'from' onward, or 0 when 'from' is at or past the end.
std::size_t DigitRun(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - from;
}

// from_chars reports overflow and underflow alike; the decimal exponent of
// the first significant digit tells them apart (a huge exponent saturates).
bool BeyondRange(std::string_view integer, std::string_view fraction, std::string_view exponent)
{
    long long magnitude = 0;
    const auto first = integer.find_first_not_of('0');
    if (first != std::string_view::npos) {
        // The decimal exponent of the first nonzero digit: integer 00120 gives 2, and fraction
        // 0045 (0.0045) gives -3.
        magnitude = static_cast<long long>(integer.size() - first) - 1;
    } else {
        const auto inFraction = fraction.find_first_not_of('0');
        if (inFraction == std::string_view::npos)
            return false;
        magnitude = -static_cast<long long>(inFraction) - 1;
    }
    long long scale = 0;
    const bool negative = !exponent.empty() && exponent.front() == '-';
    for (const char c : exponent) {
        // The exponent view may begin with its sign, which IsDigit skips. Capping the scale keeps
        // a very long exponent from overflowing while its sign still decides the result.
        if (IsDigit(c) && scale < 1'000'000'000)
            scale = scale * 10 + (c - '0');
    }
    // 1E400 gives 0 + 400 > 0, which is overflow. 1E-400 gives -400, which is underflow.
    return magnitude + (negative ? -scale : scale) > 0;
}

std::optional<double> DecimalNumber(std::string_view text)
{
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const std::string_view integer = text.substr(at, DigitRun(text, at));
    at += integer.size();
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        fraction = text.substr(at + 1, DigitRun(text, at + 1));
        at += 1 + fraction.size();
    }
    // With no digit on either side of the period ("", "-", "."), the result is 0 before any
    // exponent is looked at.
    if (integer.empty() && fraction.empty())
        return 0.0;

    std::string_view exponent;
    if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
        std::size_t digitsAt = at + 1;
        if (digitsAt < text.size() && (text[digitsAt] == '-' || text[digitsAt] == '+'))
            ++digitsAt;
        const std::size_t digits = DigitRun(text, digitsAt);
        // An E, e, D or d counts only with at least one digit after its optional sign, so "1E+"
        // reads as 1.
        if (digits > 0)
            exponent = text.substr(at + 1, digitsAt - at - 1 + digits);
    }

    // The number is rebuilt in from_chars' general form. An empty integer part becomes 0 (".5"
    // gives "0.5"), D becomes e, a leading + on the exponent is dropped, and only a minus sign is
    // copied, since from_chars rejects a leading +.
    std::string normal;
    normal.reserve(integer.size() + fraction.size() + exponent.size() + 4);
    if (negative)
        normal += '-';
    normal.append(integer.empty() ? std::string_view("0") : integer);
    if (!fraction.empty())
        normal.append(".").append(fraction);
    if (!exponent.empty())
        normal.append("e").append(exponent.front() == '+' ? exponent.substr(1) : exponent);

    double value = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value,
                                              std::chars_format::general);
    (void)end;
    // from_chars flags both 1E400 and 1E-400 this way. Underflow gives a zero that keeps the sign.
    if (error == std::errc::result_out_of_range) {
        if (BeyondRange(integer, fraction, exponent))
            return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    return value;
}

template <typename Int>
std::optional<Int> ToIntegral(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double whole = std::floor(value);
    const double rest = value - whole;
    // rest lies in [0, 1), and a half rounds up only from an odd floor. 2.5 gives 2, 3.5 gives 4,
    // and -0.5 (floor -1) gives 0.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // The range is checked on the rounded double, before the cast, so no out-of-range conversion
    // happens.
    if (whole < static_cast<double>(std::numeric_limits<Int>::min())
        || whole > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

} // namespace

std::optional<double> NumberFromText(std::u16string_view text)
{
    const std::string squeezed = Squeezed(text);
    // The prefix is tested after squeezing, so "& H ff" is hexadecimal too. An & followed by
    // anything else reaches DecimalNumber, which finds no digit and gives 0.
    if (squeezed.size() >= 2 && squeezed[0] == '&') {
        const char kind = squeezed[1];
        if (kind == 'H' || kind == 'h')
            return RadixNumber(std::string_view(squeezed).substr(2), 16);
        if (kind == 'O' || kind == 'o')
            return RadixNumber(std::string_view(squeezed).substr(2), 8);
    }
    return DecimalNumber(squeezed);
}

double RoundDown(double value) { return std::floor(value); }

std::optional<std::int32_t> ToInt32(double value) { return ToIntegral<std::int32_t>(value); }

std::optional<std::int16_t> ToInt16(double value) { return ToIntegral<std::int16_t>(value); }

std::optional<std::int32_t> BitAnd(double left, double right)
{
    // Each side is rounded half to even first, so BitAnd(7.5, 7) ANDs 8 with 7 and gives 0.
    const auto a = ToInt32(left);
    const auto b = ToInt32(right);
    if (!a || !b)
        return std::nullopt;
    return *a & *b;
}
