// SPDX-License-Identifier: MIT
#include "com_port_server.h"

namespace {

// The modem lines of a board's cable: CTS, DSR and DCD active.
constexpr unsigned char kModemLines = 0x10 | 0x20 | 0x80;

// SET-CONTROL's requests for a state, each answered with the state.
enum : unsigned char { kAskFlow = 0, kAskBreak = 4, kAskDtr = 7, kAskRts = 10 };
// The masks and the purge, which a server takes and repeats.
enum : unsigned char { kSetLineStateMask = 10, kSetModemStateMask = 11, kPurgeData = 12 };

} // namespace

ComPortServer::ComPortServer(int baud) : TelnetConversation(Side::Server), baud_(static_cast<std::uint32_t>(baud))
{
    sendComPort(kServerAnswer + kNotifyModemState, {kModemLines});
}

FrameShape ComPortServer::shape() const
{
    FrameShape shape;
    shape.dataBits = dataSize_;
    shape.parity = static_cast<FrameParity>(parity_ - 1);
    // One and a half stop bits (3) go out as two, as a UART sends them.
    shape.stopBits = stopSize_ == 1 ? 1 : 2;
    return shape;
}

void ComPortServer::answer(unsigned char command, const std::vector<unsigned char>& value)
{
    sendComPort(static_cast<unsigned char>(kServerAnswer + command), value);
}

// A value outside what a UART has, or 0 (a question), leaves the setting as
// it is; the answer tells the setting in use either way.
void ComPortServer::comPort(unsigned char command, const std::vector<unsigned char>& value)
{
    const unsigned char one = value.size() == 1 ? value[0] : 0;
    switch (command) {
    case kSignature:
        if (value.empty())
            answer(kSignature, std::vector<unsigned char>(kName, kName + sizeof kName - 1));
        break;
    case kSetBaudRate:
        if (const std::optional<std::uint32_t> asked = BaudRateOf(value)) {
            if (*asked > 0 && *asked <= 4000000)
                baud_ = *asked;
            answer(kSetBaudRate, BaudRateValue(baud_));
        }
        break;
    case kSetDataSize:
        if (one >= 5 && one <= 8)
            dataSize_ = one;
        answer(kSetDataSize, {dataSize_});
        break;
    case kSetParity:
        if (one >= 1 && one <= 5)
            parity_ = one;
        answer(kSetParity, {parity_});
        break;
    case kSetStopSize:
        if (one >= 1 && one <= 3)
            stopSize_ = one;
        answer(kSetStopSize, {stopSize_});
        break;
    case kSetControl:
        if (value.size() != 1)
            break;
        if (one == static_cast<unsigned char>(Control::DtrOn) || one == static_cast<unsigned char>(Control::DtrOff))
            dtr_ = one;
        else if (one == static_cast<unsigned char>(Control::RtsOn) || one == static_cast<unsigned char>(Control::RtsOff))
            rts_ = one;
        else if (one == static_cast<unsigned char>(Control::BreakOn) || one == static_cast<unsigned char>(Control::BreakOff))
            break_ = one;
        switch (one) {
        case kAskFlow: answer(kSetControl, {static_cast<unsigned char>(Control::NoFlowControl)}); break;
        case kAskBreak: answer(kSetControl, {break_}); break;
        case kAskDtr: answer(kSetControl, {dtr_}); break;
        case kAskRts: answer(kSetControl, {rts_}); break;
        // Flow control is taken as asked: the board never holds a byte back.
        default: answer(kSetControl, {one}); break;
        }
        break;
    case kSetLineStateMask:
    case kSetModemStateMask:
    case kPurgeData:
        answer(command, value);
        break;
    default:
        break;
    }
}
