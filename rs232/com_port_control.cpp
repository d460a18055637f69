// SPDX-License-Identifier: MIT
#include "com_port_control.h"

namespace {

// A signature shown in a tooltip: printable ASCII only, and not a page of it.
constexpr std::size_t kLongestSignature = 80;

// SET-PARITY numbers parity from 1 (none); SET-STOPSIZE numbers 1 one, 2
// two, 3 one and a half.
constexpr unsigned char kStopSizes[] = {1, 3, 2};

// The byte SET-CONTROL carries for a control value: its enumerator's own number, as the enum
// defines it.
constexpr unsigned char Number(Control control) { return static_cast<unsigned char>(control); }

} // namespace

std::vector<unsigned char> BaudRateValue(std::uint32_t rate)
{
    // Most significant byte first: 115200 (0x0001C200) goes out as 0x00, 0x01, 0xC2, 0x00.
    return {static_cast<unsigned char>(rate >> 24), static_cast<unsigned char>(rate >> 16),
            static_cast<unsigned char>(rate >> 8), static_cast<unsigned char>(rate)};
}

std::optional<std::uint32_t> BaudRateOf(const std::vector<unsigned char>& value)
{
    // An empty value, or any length but four, gives none. It is not padded or cut to fit.
    if (value.size() != 4)
        return std::nullopt;
    return std::uint32_t(value[0]) << 24 | std::uint32_t(value[1]) << 16 | std::uint32_t(value[2]) << 8 | value[3];
}

// Parity::None is enumerator 0, so it goes out as 1, and Space (4) as 5. That leaves 0 free for
// the question.
unsigned char ParityNumber(Parity parity) { return static_cast<unsigned char>(static_cast<int>(parity) + 1); }

std::optional<Parity> ParityOfNumber(unsigned char number)
{
    // 0 (the question) and anything above 5 give none, so the server keeps its parity for such a
    // value.
    if (number < 1 || number > 5)
        return std::nullopt;
    return static_cast<Parity>(number - 1);
}

// kStopSizes is indexed by the StopBits enumerator: One gives 1, OneAndAHalf 3 and Two 2.
unsigned char StopSizeNumber(StopBits stopBits) { return kStopSizes[static_cast<int>(stopBits)]; }

std::optional<StopBits> StopBitsOfNumber(unsigned char number)
{
    // A search of the three protocol numbers. For example, 3 is found at index 1 and gives
    // OneAndAHalf, while 0 or 4 give none.
    for (int stopBits = 0; stopBits < 3; ++stopBits) {
        if (kStopSizes[stopBits] == number)
            return static_cast<StopBits>(stopBits);
    }
    return std::nullopt;
}

// Only the four input-line bits (16 to 128) are kept; the change bits in the low four are dropped.
int InputLinesOfModemState(unsigned char state) { return state & kAllInputLines; }

// Masked to the same four bits, so the low change bits always go out as 0.
unsigned char ModemStateOf(int inputLines) { return static_cast<unsigned char>(inputLines & kAllInputLines); }

void ComPortConversation::subnegotiation(const std::vector<unsigned char>& optionAndBytes)
{
    // A subnegotiation of another option, or one with no command byte after the option, is
    // dropped.
    if (optionAndBytes[0] != kTelnetComPortOption || optionAndBytes.size() < 2)
        return;
    // value_ is reused for every subnegotiation, so its capacity carries over. The value is every
    // byte after the option and the command.
    value_.assign(optionAndBytes.begin() + 2, optionAndBytes.end());
    // The side's comPort gets a reference to value_, which the next subnegotiation overwrites.
    comPort(optionAndBytes[1], value_);
}

void ComPortConversation::sendComPort(unsigned char command, const std::vector<unsigned char>& value)
{
    // The command byte comes first, then its value, inside one COM-PORT-OPTION subnegotiation.
    // TelnetConversation does the framing.
    std::vector<unsigned char> bytes{command};
    bytes.insert(bytes.end(), value.begin(), value.end());
    sendSubnegotiation(kTelnetComPortOption, bytes);
}

ComPortClient::ComPortClient()
    : ComPortConversation(Wanted{{kTelnetComPortOption, kTelnetBinary}, {kTelnetBinary}})
{
    // The signature request goes out at construction with an empty value, which is the question
    // form. Its answer comes back as kServerAnswer + kSignature.
    sendComPort(kSignature, {});
}

void ComPortClient::comPort(unsigned char command, const std::vector<unsigned char>& value)
{
    // The setting answers each carry one byte. An answer of any other length is ignored below, so
    // that setting stays unanswered.
    const bool one = value.size() == 1;
    // Answers are numbered kServerAnswer plus the command, so 103 maps to kSetParity. Any number
    // below 100 goes negative and matches no case.
    switch (command - kServerAnswer) {
    case kSignature:
        signature_.clear();
        // Only printable ASCII (0x20 to 0x7E) is kept, and copying stops at kLongestSignature
        // characters. A 200-byte signature therefore gives at most 80.
        for (std::size_t i = 0; i < value.size() && signature_.size() < kLongestSignature; ++i) {
            if (value[i] >= 0x20 && value[i] < 0x7F)
                signature_ += static_cast<char>(value[i]);
        }
        break;
    case kSetBaudRate:
        // Only a four-byte value records the rate; any other length leaves it unanswered.
        if (const std::optional<std::uint32_t> rate = BaudRateOf(value))
            baudRate_ = rate;
        break;
    case kSetDataSize:
        if (one)
            dataSize_ = value[0];
        break;
    case kSetParity:
        if (one)
            parity_ = value[0];
        break;
    case kSetStopSize:
        if (one)
            stopSize_ = value[0];
        break;
    case kNotifyModemState:
        // The modem lines update whenever NOTIFY-MODEMSTATE arrives, not only in reply to a
        // request.
        if (one)
            modemLines_ = InputLinesOfModemState(value[0]);
        break;
    default:
        break;
    }
}

void ComPortClient::askSettings(const LineSettings& settings)
{
    // The resets come first, so settingsAnswered waits for answers to these four requests rather
    // than to earlier ones.
    baudRate_.reset();
    dataSize_.reset();
    parity_.reset();
    stopSize_.reset();
    sendComPort(kSetBaudRate, BaudRateValue(static_cast<std::uint32_t>(settings.baudRate)));
    sendComPort(kSetDataSize, {static_cast<unsigned char>(settings.dataBits)});
    sendComPort(kSetParity, {ParityNumber(settings.parity)});
    sendComPort(kSetStopSize, {StopSizeNumber(settings.stopBits)});
}

// settingsRefusal dereferences all four, so call it only once this is true.
bool ComPortClient::settingsAnswered() const { return baudRate_ && dataSize_ && parity_ && stopSize_; }

std::optional<Said> ComPortClient::settingsRefusal(const LineSettings& asked) const
{
    // A number the protocol lacks is a setting of the server's own: -1.
    const std::optional<Parity> parity = ParityOfNumber(static_cast<unsigned char>(*parity_));
    const std::optional<StopBits> stopBits = StopBitsOfNumber(static_cast<unsigned char>(*stopSize_));
    // The frame is compared before the rate, so a server that changed both is reported for its
    // frame.
    return HeldAgainstAsked({*baudRate_, parity ? static_cast<int>(*parity) : -1, *dataSize_,
                             stopBits ? static_cast<int>(*stopBits) : -1},
                            asked);
}

// The answer, if one comes, is kServerAnswer + kSetControl, which the client's comPort lets fall
// to default.
void ComPortClient::setControl(Control control) { sendComPort(kSetControl, {Number(control)}); }

ComPortServer::ComPortServer(std::uint32_t baud, std::string signature, int inputLines)
    : ComPortConversation(Wanted{{kTelnetBinary}, {kTelnetComPortOption, kTelnetBinary}}), baud_(baud),
      signature_(std::move(signature))
{
    // The input lines are announced unasked at construction, in the high bits of
    // NOTIFY-MODEMSTATE's byte.
    sendComPort(kServerAnswer + kNotifyModemState, {ModemStateOf(inputLines)});
}

void ComPortServer::answer(unsigned char command, const std::vector<unsigned char>& value)
{
    // Every answer goes back as kServerAnswer + command, so SET-CONTROL (5) returns as 105.
    sendComPort(static_cast<unsigned char>(kServerAnswer + command), value);
}

// A value outside what a UART has, or 0 (a question), leaves the setting as
// it is; the answer tells the setting in use either way.
void ComPortServer::comPort(unsigned char command, const std::vector<unsigned char>& value)
{
    // one is 0 for any value not exactly one byte long, so such a value reads as the question and
    // changes nothing.
    const unsigned char one = value.size() == 1 ? value[0] : 0;
    switch (command) {
    case kSignature:
        // Only a request with an empty value is answered; a client that sends its own signature
        // gets no reply.
        if (value.empty())
            answer(kSignature, std::vector<unsigned char>(signature_.begin(), signature_.end()));
        break;
    case kSetBaudRate:
        // A value that is not four bytes gets no answer at all. A rate of 0 or one above
        // kHighestRate keeps baud_ and is still answered with it.
        if (const std::optional<std::uint32_t> asked = BaudRateOf(value)) {
            if (*asked > 0 && *asked <= kHighestRate)
                baud_ = *asked;
            answer(kSetBaudRate, BaudRateValue(baud_));
        }
        break;
    case kSetDataSize:
        // Only sizes 5 to 8 are taken. A value of 9, or 0, leaves dataBits as it is and answers
        // the current size.
        if (one >= 5 && one <= 8)
            frame_.dataBits = one;
        answer(kSetDataSize, {static_cast<unsigned char>(frame_.dataBits)});
        break;
    case kSetParity:
        if (const std::optional<Parity> parity = ParityOfNumber(one))
            frame_.parity = *parity;
        answer(kSetParity, {ParityNumber(frame_.parity)});
        break;
    case kSetStopSize:
        if (const std::optional<StopBits> stopBits = StopBitsOfNumber(one))
            frame_.stopBits = *stopBits;
        answer(kSetStopSize, {StopSizeNumber(frame_.stopBits)});
        break;
    case kSetControl:
        if (value.size() != 1)
            break;
        // The first switch stores the values that set a state; the second chooses the reply.
        switch (static_cast<Control>(one)) {
        case Control::DtrOn:
        case Control::DtrOff: dtr_ = static_cast<Control>(one); break;
        case Control::RtsOn:
        case Control::RtsOff: rts_ = static_cast<Control>(one); break;
        case Control::BreakOn:
        case Control::BreakOff: break_ = static_cast<Control>(one); break;
        default: break;
        }
        switch (static_cast<Control>(one)) {
        // The state questions return the stored state. For example, AskDtr after DtrOff answers 9.
        case Control::AskFlowControl: answer(kSetControl, {Number(Control::NoFlowControl)}); break;
        case Control::AskBreak: answer(kSetControl, {Number(break_)}); break;
        case Control::AskDtr: answer(kSetControl, {Number(dtr_)}); break;
        case Control::AskRts: answer(kSetControl, {Number(rts_)}); break;
        // Flow control is taken as asked: the server never holds a byte back.
        default: answer(kSetControl, {one}); break;
        }
        break;
    case kSetLineStateMask:
    case kSetModemStateMask:
    case kPurgeData:
        // Echoed with their own value. Nothing here stores the masks or purges anything.
        answer(command, value);
        break;
    // The NOTIFY commands and unknown numbers get no answer.
    default:
        break;
    }
}
