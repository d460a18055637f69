// SPDX-License-Identifier: MIT
#include "rfc2217.h"

#include <algorithm>
#include <cctype>

namespace {

// Telnet's commands (RFC 854) and the options that a port needs.
enum : unsigned char {
    // Bytes 251 to 254 are the four option verbs. receive() relies on this by testing byte >=
    // kWill once IAC itself has been handled.
    kSE = 240,
    kSB = 250,
    kWill = 251,
    kWont = 252,
    kDo = 253,
    kDont = 254,
    kIAC = 255,
};
// Option numbers index options_ directly.
enum : unsigned char { kBinary = 0, kComPortOption = 44 };

constexpr char kScheme[] = "rfc2217://";
constexpr std::size_t kSchemeLength = sizeof kScheme - 1;

// A signature shown in a tooltip: printable ASCII only, and not a page of it.
constexpr std::size_t kLongestSignature = 80;

// The protocol numbers parity from 1 (none), and stop sizes 1 one, 2 two,
// 3 one and a half.
int ParityNumber(Parity parity) { return static_cast<int>(parity) + 1; }

// Any value outside the three enumerators falls back to 1, one stop bit.
int StopSizeNumber(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::One: return 1;
    case StopBits::Two: return 2;
    case StopBits::OneAndAHalf: return 3;
    }
    return 1;
}

// A stop size as the library codes it; -1 for a size the protocol lacks.
int StopBitsCode(int stopSize)
{
    switch (stopSize) {
    case 1: return static_cast<int>(StopBits::One);
    case 2: return static_cast<int>(StopBits::Two);
    case 3: return static_cast<int>(StopBits::OneAndAHalf);
    default: return -1;
    }
}

} // namespace

// Big-endian, most significant byte first. For example, 115200 = 0x0001C200 gives {0x00, 0x01,
// 0xC2, 0x00}.
std::vector<unsigned char> BaudRateValue(std::uint32_t rate)
{
    return {static_cast<unsigned char>(rate >> 24), static_cast<unsigned char>(rate >> 16),
            static_cast<unsigned char>(rate >> 8), static_cast<unsigned char>(rate)};
}

std::optional<std::uint32_t> BaudRateOf(const std::vector<unsigned char>& value)
{
    if (value.size() != 4)
        return std::nullopt;
    return std::uint32_t(value[0]) << 24 | std::uint32_t(value[1]) << 16 | std::uint32_t(value[2]) << 8 | value[3];
}

bool IsNetworkAddress(const std::string& device)
{
    if (device.size() < kSchemeLength)
        return false;
    return std::equal(kScheme, kScheme + kSchemeLength, device.begin(),
                      [](char scheme, char given) { return scheme == std::tolower(static_cast<unsigned char>(given)); });
}

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device)
{
    if (!IsNetworkAddress(device))
        return std::nullopt;
    const std::string rest = device.substr(kSchemeLength);
    std::string host;
    std::size_t colon = 0;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        if (host.find(':') != std::string::npos)
            return std::nullopt;
    }
    const std::string port = rest.substr(colon + 1);
    // ':' and '%' are allowed so that an IPv6 address and its zone can pass inside brackets.
    const bool hostFine = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '%';
    });
    // One to five digits, so stol can neither throw nor overflow. "0" and "65536" are then
    // rejected by the range test, and "000080" by length.
    if (!hostFine || port.empty() || port.size() > 5
        || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long number = std::stol(port);
    if (number < 1 || number > 65535)
        return std::nullopt;
    return NetworkAddress{host, static_cast<std::uint16_t>(number)};
}

// Each option is marked Asked before its request is queued. That way the peer's matching reply is
// taken as agreement in offered() and draws no further answer.
TelnetConversation::TelnetConversation(Side side) : side_(side)
{
    // The client offers COM-PORT-OPTION; both ask for BINARY both ways.
    if (side_ == Side::Client) {
        options_[kComPortOption].local = Option::Asked;
        sendCommand(kWill, kComPortOption);
    } else {
        options_[kComPortOption].remote = Option::Asked;
        sendCommand(kDo, kComPortOption);
    }
    options_[kBinary].local = Option::Asked;
    sendCommand(kWill, kBinary);
    options_[kBinary].remote = Option::Asked;
    sendCommand(kDo, kBinary);
}

// state_ persists between calls, so a command or subnegotiation split across two reads is still
// parsed correctly.
void TelnetConversation::receive(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& data)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        switch (state_) {
        case State::Data:
            if (byte == kIAC)
                state_ = State::Command;
            else
                data.push_back(byte);
            break;
        case State::Command:
            // IAC IAC is an escaped 0xFF data byte.
            if (byte == kIAC) {
                data.push_back(kIAC);
                state_ = State::Data;
            } else if (byte >= kWill) {
                verb_ = byte;
                state_ = State::Verb;
            } else if (byte == kSB) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                // NOP, a data mark, go ahead, or a stray SE: nothing to do.
                state_ = State::Data;
            }
            break;
        case State::Verb:
            state_ = State::Data;
            command(verb_, byte);
            break;
        case State::Sub:
            // Past kLongestSubnegotiation bytes, the rest is skipped up to IAC SE, and that
            // subnegotiation is dropped rather than handled.
            if (byte == kIAC)
                state_ = State::SubCommand;
            else if (sub_.size() < kLongestSubnegotiation)
                sub_.push_back(byte);
            else
                state_ = State::SkipSub;
            break;
        case State::SubCommand:
        case State::SkipSubCommand:
            if (byte == kSE) {
                // Only a subnegotiation that was kept whole is handed on.
                if (state_ == State::SubCommand)
                    subnegotiation();
                state_ = State::Data;
            } else if (byte == kIAC) {
                // IAC IAC inside a subnegotiation is a 0xFF value byte. It is kept when there is
                // room; otherwise the whole subnegotiation is skipped.
                const bool room = state_ == State::SubCommand && sub_.size() < kLongestSubnegotiation;
                if (room)
                    sub_.push_back(kIAC);
                state_ = room ? State::Sub : State::SkipSub;
            } else {
                // A command inside a subnegotiation ends it unfinished: the
                // byte is taken again as the command it is.
                state_ = State::Command;
                // Skips ++i, so the same byte is read again in the Command state. For example, in
                // IAC WILL, the WILL byte then starts a verb.
                continue;
            }
            break;
        case State::SkipSub:
            if (byte == kIAC)
                state_ = State::SkipSubCommand;
            break;
        }
        ++i;
    }
}

// BINARY is wanted in both directions. COM-PORT-OPTION is wanted only locally on the client (its
// WILL) and only remotely on the server (its DO).
bool TelnetConversation::wanted(unsigned char option, bool local) const
{
    if (option == kBinary)
        return true;
    return option == kComPortOption && local == (side_ == Side::Client);
}

// Looks at whichever direction this side asked for COM-PORT-OPTION.
bool TelnetConversation::comPortRefused() const
{
    const Option state = side_ == Side::Client ? options_[kComPortOption].local : options_[kComPortOption].remote;
    return state == Option::Refused || state == Option::Dropped;
}

// An option is answered only where its state changes, so a peer that
// repeats itself gets no more answers: one refusal, or one agreement and
// one end of it, a side.
void TelnetConversation::offered(Option& state, unsigned char option, bool wanted, unsigned char yes, unsigned char no)
{
    // An unwanted option is refused only from Off. For example, DO 3 sent twice gets one WONT 3
    // and then silence, because the state is already Refused.
    if (!wanted) {
        if (state == Option::Off)
            sendCommand(no, option);
        state = state == Option::Off ? Option::Refused : state;
        return;
    }
    // From Off, this side agrees and replies. From Asked, its own request has been answered, so no
    // reply goes out. Agreed, Refused and Dropped stay as they are, so a dropped option is never
    // agreed again.
    if (state == Option::Off)
        sendCommand(yes, option);
    if (state == Option::Off || state == Option::Asked)
        state = Option::Agreed;
}

void TelnetConversation::withdrawn(Option& state, unsigned char option, unsigned char no)
{
    // Only an agreed option draws a reply, becoming Dropped. A request still Asked becomes Refused
    // silently, and other states are left alone.
    if (state == Option::Agreed)
        sendCommand(no, option);
    if (state == Option::Agreed)
        state = Option::Dropped;
    else if (state == Option::Asked)
        state = Option::Refused;
}

void TelnetConversation::command(unsigned char verb, unsigned char option)
{
    // options_ has 256 entries, so any option byte indexes it. DO and DONT concern this side's
    // state, WILL and WONT the other side's.
    Options& options = options_[option];
    switch (verb) {
    case kDo: offered(options.local, option, wanted(option, true), kWill, kWont); break;
    case kDont: withdrawn(options.local, option, kWont); break;
    case kWill: offered(options.remote, option, wanted(option, false), kDo, kDont); break;
    case kWont: withdrawn(options.remote, option, kDont); break;
    default: break;
    }
}

void TelnetConversation::subnegotiation()
{
    // sub_[0] is the option, sub_[1] the command and the rest its value. Subnegotiations for other
    // options, and ones shorter than two bytes, are ignored.
    if (sub_.size() >= 2 && sub_[0] == kComPortOption)
        comPort(sub_[1], std::vector<unsigned char>(sub_.begin() + 2, sub_.end()));
}

void TelnetConversation::sendData(unsigned char byte)
{
    outgoing_.push_back(byte);
    if (byte == kIAC)
        outgoing_.push_back(kIAC);
}

void TelnetConversation::sendCommand(unsigned char verb, unsigned char option)
{
    // Verb and option bytes go out raw; only data needs escaping.
    outgoing_.insert(outgoing_.end(), {kIAC, verb, option});
}

void TelnetConversation::sendComPort(unsigned char command, const std::vector<unsigned char>& value)
{
    // The header and the closing IAC SE are written raw, while the value goes through sendData so
    // that any 0xFF in it is doubled.
    outgoing_.insert(outgoing_.end(), {kIAC, kSB, kComPortOption, command});
    for (const unsigned char byte : value)
        sendData(byte);
    outgoing_.insert(outgoing_.end(), {kIAC, kSE});
}

// The base constructor runs first, so its WILL and DO requests precede the signature request in
// outgoing_.
ComPortClient::ComPortClient() : TelnetConversation(Side::Client) { sendComPort(kSignature, {}); }

void ComPortClient::comPort(unsigned char command, const std::vector<unsigned char>& value)
{
    // Server answers are numbered 100 plus the command, so 101 is kSetBaudRate. A client-numbered
    // command below 100 gives a negative value that matches no case.
    switch (command - kServerAnswer) {
    case kSignature:
        signature_.clear();
        // Non-printable bytes are dropped, not replaced, and at most 80 characters are kept.
        for (std::size_t i = 0; i < value.size() && signature_.size() < kLongestSignature; ++i) {
            if (value[i] >= 0x20 && value[i] < 0x7F)
                signature_ += static_cast<char>(value[i]);
        }
        break;
    case kSetBaudRate:
        // A rate that is not four bytes leaves baudRate_ unset, so settingsAnswered() stays false.
        if (const std::optional<std::uint32_t> rate = BaudRateOf(value))
            baudRate_ = rate;
        break;
    case kSetDataSize:
        if (value.size() == 1)
            dataSize_ = value[0];
        break;
    case kSetParity:
        if (value.size() == 1)
            parity_ = value[0];
        break;
    case kSetStopSize:
        if (value.size() == 1)
            stopSize_ = value[0];
        break;
    case kNotifyModemState:
        // The high four bits are the lines themselves, the low four their changes.
        if (value.size() == 1)
            modemLines_ = value[0] & 0xF0;
        break;
    default:
        break;
    }
}

void ComPortClient::askSettings(const LineSettings& settings)
{
    // Clearing the four answers first means settingsAnswered() turns true only on answers to this
    // request.
    baudRate_.reset();
    dataSize_.reset();
    parity_.reset();
    stopSize_.reset();
    sendComPort(kSetBaudRate, BaudRateValue(static_cast<std::uint32_t>(settings.baudRate)));
    sendComPort(kSetDataSize, {static_cast<unsigned char>(settings.dataBits)});
    // The protocol's parity number is the library enum's value plus one.
    sendComPort(kSetParity, {static_cast<unsigned char>(ParityNumber(settings.parity))});
    sendComPort(kSetStopSize, {static_cast<unsigned char>(StopSizeNumber(settings.stopBits))});
}

bool ComPortClient::settingsAnswered() const { return baudRate_ && dataSize_ && parity_ && stopSize_; }

// Needs settingsAnswered() first, since it dereferences all four answers. It maps them back to
// library codes: parity minus one, and the stop size through StopBitsCode, which gives -1 for an
// unknown size.
std::optional<Said> ComPortClient::settingsRefusal(const LineSettings& asked) const
{
    return HeldAgainstAsked({*baudRate_, *parity_ - 1, *dataSize_, StopBitsCode(*stopSize_)}, asked);
}

// Carries the Control value as a single byte.
void ComPortClient::setControl(Control control) { sendComPort(kSetControl, {static_cast<unsigned char>(control)}); }
