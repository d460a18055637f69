// SPDX-License-Identifier: MIT
#include "frame.h"

#include <cctype>

namespace {

// Indexed by Parity's enumerators, None to Space. The terminating NUL ends the search in
// FrameFromText.
constexpr char kParityLetters[] = "NOEMS";
const char* const kStopBitsTexts[] = {"1", "1.5", "2"};

} // namespace

int StopBitsOnTheWire(StopBits stopBits) { return stopBits == StopBits::One ? 1 : 2; }

std::string FrameText(const Frame& frame)
{
    // dataBits 7, Even and One give "7E1".
    return std::to_string(frame.dataBits) + kParityLetters[static_cast<int>(frame.parity)]
        + kStopBitsTexts[static_cast<int>(frame.stopBits)];
}

std::optional<Frame> FrameFromText(const std::string& text)
{
    // The data bits are a single digit from 5 to 8. So "8N1" and "5N1.5" pass, while "9N1" and
    // "8N" do not.
    if (text.size() < 3 || text[0] < '5' || text[0] > '8')
        return std::nullopt;
    Frame frame;
    frame.dataBits = text[0] - '0';
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    int parity = 0;
    // A letter that matches none leaves parity at 5, the terminator's index, which is refused
    // below.
    while (kParityLetters[parity] && kParityLetters[parity] != letter)
        ++parity;
    if (!kParityLetters[parity])
        return std::nullopt;
    frame.parity = static_cast<Parity>(parity);
    // Everything after the letter must equal one stop text exactly, so "8N1 " with a trailing
    // space is refused.
    const std::string stop = text.substr(2);
    for (int stopBits = 0; stopBits < 3; ++stopBits) {
        if (stop == kStopBitsTexts[stopBits]) {
            frame.stopBits = static_cast<StopBits>(stopBits);
            return frame;
        }
    }
    return std::nullopt;
}
