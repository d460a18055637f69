// SPDX-License-Identifier: MIT
// Telnet Com Port Control (RFC 2217): a serial port served over one TCP
// connection, its line settings and modem lines carried beside the data as
// telnet subnegotiations. Plain bytes in and out, with no system calls: what
// arrives is given to receive(), what is to go out is taken from outgoing().
// The client's side is the library's, the server's the simulated board's.
//
// What comes from the network is never trusted: a subnegotiation is kept to
// kLongestSubnegotiation bytes, each option is refused at most once and
// never answered again once agreed or dropped, so no stream makes this
// grow without bound or answer without end.
#pragma once

#include "line_settings.h"
#include "reasons.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// rfc2217://HOST:PORT, HOST a name, an IPv4 address or an IPv6 one in brackets.
struct NetworkAddress {
    std::string host;
    std::uint16_t port;
};

// True when a device name is a network address, whether well formed or not.
bool IsNetworkAddress(const std::string& device);
// The address in a device name; empty when it is not one.
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device);

// COM-PORT-OPTION's commands, as the client sends them; the server answers
// each with the same number plus kServerAnswer.
enum ComPortCommand : unsigned char {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyModemState = 7,
};
constexpr unsigned char kServerAnswer = 100;

// SET-CONTROL's values that a port needs.
enum class Control : unsigned char {
    NoFlowControl = 1,
    BreakOn = 5,
    BreakOff = 6,
    DtrOn = 8,
    DtrOff = 9,
    RtsOn = 11,
    RtsOff = 12,
};

// A baud rate as SET-BAUDRATE carries it: four bytes, most significant
// first; 0 in a request asks for the rate in use.
std::vector<unsigned char> BaudRateValue(std::uint32_t rate);
// The rate such a value carries; none when it is not four bytes.
std::optional<std::uint32_t> BaudRateOf(const std::vector<unsigned char>& value);

// One side of the conversation: telnet read from the stream, options
// agreed, and COM-PORT-OPTION's subnegotiations handed to the side.
class TelnetConversation {
public:
    virtual ~TelnetConversation() = default;

    // Takes bytes from the connection; the data among them, 0xFF undoubled,
    // is appended to data, each byte once.
    void receive(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& data);

    // Bytes waiting to go out; the caller removes what it sent.
    std::vector<unsigned char>& outgoing() { return outgoing_; }

    // One data byte, 0xFF doubled.
    void sendData(unsigned char byte);

    static constexpr std::size_t kLongestSubnegotiation = 256;

protected:
    // The options this side wants: BINARY both ways, and COM-PORT-OPTION on
    // the client's side (the client's WILL, the server's DO). Those this
    // side asks for first are asked for at once.
    enum class Side { Client, Server };
    explicit TelnetConversation(Side side);

    // A COM-PORT-OPTION subnegotiation: its command and value.
    virtual void comPort(unsigned char command, const std::vector<unsigned char>& value) = 0;
    void sendComPort(unsigned char command, const std::vector<unsigned char>& value);
    // True when the other side has refused or dropped COM-PORT-OPTION.
    bool comPortRefused() const;

private:
    // Where an option stands on one side: Off, Asked for, Agreed, Refused
    // when asked, or Dropped after it was agreed.
    enum class Option : unsigned char { Off, Asked, Agreed, Refused, Dropped };
    // An option's state here (local: this side does it) and there.
    struct Options {
        Option local = Option::Off;
        Option remote = Option::Off;
    };

    void command(unsigned char verb, unsigned char option);
    void subnegotiation();
    void sendCommand(unsigned char verb, unsigned char option);
    bool wanted(unsigned char option, bool local) const;
    // Agrees to, or refuses, what the other side offers or asks for.
    void offered(Option& state, unsigned char option, bool wanted, unsigned char yes, unsigned char no);
    void withdrawn(Option& state, unsigned char option, unsigned char no);

    Side side_;
    enum class State : unsigned char { Data, Command, Verb, Sub, SubCommand, SkipSub, SkipSubCommand };
    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::vector<unsigned char> sub_;
    std::vector<unsigned char> outgoing_;
    Options options_[256];
};

class ComPortClient : public TelnetConversation {
public:
    // What opens the conversation: WILL COM-PORT-OPTION, BINARY both ways,
    // and a request for the server's signature.
    ComPortClient();

    // Asks for the four settings, forgetting the answers to earlier ones.
    void askSettings(const LineSettings& settings);
    // True once the server has answered all four.
    bool settingsAnswered() const;
    // Once answered: nothing when the server took what was asked, or the
    // reason; a rate within 2 % counts as taken, as a UART reads it.
    std::optional<Said> settingsRefusal(const LineSettings& asked) const;
    using TelnetConversation::comPortRefused;

    // A SET-CONTROL, whose answer nobody waits for: some servers never give it.
    void setControl(Control control);

    // The modem's input lines as the server last told them, in the bits of
    // the modem status register (16 CTS, 32 DSR, 64 RI, 128 DCD).
    int modemLines() const { return modemLines_; }
    // The server's signature, as it gave it; empty when it gave none.
    const std::string& signature() const { return signature_; }

private:
    void comPort(unsigned char command, const std::vector<unsigned char>& value) override;

    std::optional<std::uint32_t> baudRate_;
    std::optional<int> dataSize_;
    std::optional<int> parity_;
    std::optional<int> stopSize_;
    int modemLines_ = 0;
    std::string signature_;
};
