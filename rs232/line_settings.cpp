// SPDX-License-Identifier: MIT
#include "line_settings.h"

std::optional<LineSettings> LineSettingsFromCodes(std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                                                  std::int16_t stopBits, Said* reason)
{
    static constexpr Parity kParities[] = {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space};
    // refuse writes through reason and returns nullopt, which becomes an empty
    // optional<LineSettings>. reason must therefore be non-null whenever a code is refused.
    const auto refuse = [reason](Reason why, std::string detail) {
        *reason = Said{why, {std::move(detail)}};
        return std::nullopt;
    };
    // The checks run in order and the first failure is reported: the rate, then the parity code,
    // data bits and stop code, then their combinations.
    if (baudRate <= 0)
        return refuse(Reason::BaudNotARate, std::to_string(baudRate));
    if (parity < 0 || parity > 4)
        return refuse(Reason::ParityCode, std::to_string(parity));
    if (dataBits < 5 || dataBits > 8)
        return refuse(Reason::DataBits, std::to_string(dataBits));
    if (stopBits < 0 || stopBits > 2)
        return refuse(Reason::StopBitsCode, std::to_string(stopBits));
    // One and a half stop bits go only with 5 data bits, and two stop bits never do.
    if (stopBits == 1 && dataBits != 5)
        return refuse(Reason::OneAndAHalfStopBits, std::to_string(dataBits));
    if (stopBits == 2 && dataBits == 5)
        return refuse(Reason::TwoStopBits, {});
    static constexpr StopBits kStops[] = {StopBits::One, StopBits::OneAndAHalf, StopBits::Two};
    // The codes are checked to be in range by now, so they index the tables directly.
    return LineSettings{baudRate, kParities[parity], dataBits, kStops[stopBits]};
}

std::chrono::microseconds TimeToSend(std::size_t bytes, const LineSettings& settings)
{
    // In half bits, so that one and a half stop bits count exactly.
    const std::int64_t stopHalves = settings.stopBits == StopBits::One ? 2 : settings.stopBits == StopBits::Two ? 4 : 3;
    // The start bit, data bits and parity bit, if any, counted in half bits. For 8N1 this gives
    // 2*(1+8)+2 = 20 halves, that is 10 bits.
    const std::int64_t frameHalves = 2 * (1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1)) + stopHalves;
    const std::int64_t halves = static_cast<std::int64_t>(bytes) * frameHalves;
    // The integer division rounds down. For example, 10 bytes of 8N1 at 9600 give
    // 200*1000000/19200 = 10416 microseconds.
    return std::chrono::microseconds(halves * 1'000'000 / (2 * std::int64_t{settings.baudRate}));
}

bool CloseEnough(std::int64_t held, std::int32_t asked)
{
    const std::int64_t off = held > asked ? held - asked : asked - held;
    // off*50 <= asked is the 2 % test. With 115200 asked, off may be up to 2304, so 117504 passes
    // and 117505 fails.
    return off * 50 <= std::int64_t{asked};
}

std::optional<Said> HeldAgainstAsked(const HeldSettings& held, const LineSettings& asked)
{
    const int parity = static_cast<int>(asked.parity);
    const int stopBits = static_cast<int>(asked.stopBits);
    // The reason lists the held values first, then the asked ones, all in LineSettingsFromCodes'
    // codes.
    if (held.dataBits != asked.dataBits || held.parity != parity || held.stopBits != stopBits)
        return Said{Reason::RefusesSettings,
                    {std::to_string(held.dataBits), std::to_string(held.parity), std::to_string(held.stopBits),
                     std::to_string(asked.dataBits), std::to_string(parity), std::to_string(stopBits)}};
    if (!CloseEnough(held.baudRate, asked.baudRate))
        return Said{Reason::BaudRateOff, {std::to_string(asked.baudRate), std::to_string(held.baudRate)}};
    return std::nullopt;
}
