// SPDX-License-Identifier: MIT
// Telnet Com Port Control (RFC 2217): a serial port served over one TCP
// connection, its line settings and modem lines carried beside the data as
// subnegotiations of COM-PORT-OPTION. Every number of the protocol is here,
// both ways, and both sides of it, with no system calls: the client is the
// library's network port, the server the simulated board's.
#pragma once

#include "frame.h"
#include "line_settings.h"
#include "reasons.h"
#include "telnet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// COM-PORT-OPTION's commands, as the client sends them; the server answers
// each with the same number plus kServerAnswer.
enum ComPortCommand : unsigned char {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kSetLineStateMask = 10,
    kSetModemStateMask = 11,
    kPurgeData = 12,
};
constexpr unsigned char kServerAnswer = 100;

// SET-CONTROL's values: a state to set, or a question for the state (Ask…).
enum class Control : unsigned char {
    AskFlowControl = 0,
    NoFlowControl = 1,
    AskBreak = 4,
    BreakOn = 5,
    BreakOff = 6,
    AskDtr = 7,
    DtrOn = 8,
    DtrOff = 9,
    AskRts = 10,
    RtsOn = 11,
    RtsOff = 12,
};

// A baud rate as SET-BAUDRATE carries it: four bytes, most significant
// first; 0 in a request asks for the rate in use.
std::vector<unsigned char> BaudRateValue(std::uint32_t rate);
// The rate such a value carries; none when it is not four bytes.
std::optional<std::uint32_t> BaudRateOf(const std::vector<unsigned char>& value);

// Parity and stop bits as SET-PARITY and SET-STOPSIZE number them (0 asks
// for the setting in use); none for a number that is neither.
unsigned char ParityNumber(Parity parity);
std::optional<Parity> ParityOfNumber(unsigned char number);
unsigned char StopSizeNumber(StopBits stopBits);
std::optional<StopBits> StopBitsOfNumber(unsigned char number);

// NOTIFY-MODEMSTATE's byte: the input lines in its high four bits, as the
// modem status register has them (InputLineBit), their changes in the low.
int InputLinesOfModemState(unsigned char state);
unsigned char ModemStateOf(int inputLines);

// A conversation that speaks COM-PORT-OPTION: its subnegotiations, the
// command and its value, handed to the side.
class ComPortConversation : public TelnetConversation {
protected:
    using TelnetConversation::TelnetConversation;
    virtual void comPort(unsigned char command, const std::vector<unsigned char>& value) = 0;
    void sendComPort(unsigned char command, const std::vector<unsigned char>& value);

private:
    void subnegotiation(const std::vector<unsigned char>& optionAndBytes) override;

    // The value of the command at hand, kept so that a stream of them costs
    // no allocation each.
    std::vector<unsigned char> value_;
};

class ComPortClient : public ComPortConversation {
public:
    // What opens the conversation: WILL COM-PORT-OPTION, BINARY both ways,
    // and a request for the server's signature.
    ComPortClient();

    // Asks for the four settings, forgetting the answers to earlier ones.
    void askSettings(const LineSettings& settings);
    // True once the server has answered all four.
    bool settingsAnswered() const;
    // Once answered: nothing when the server took what was asked, or the
    // reason, as HeldAgainstAsked gives it for every kind of port.
    std::optional<Said> settingsRefusal(const LineSettings& asked) const;
    // True when the server has refused or dropped COM-PORT-OPTION.
    bool comPortRefused() const { return refused(kTelnetComPortOption, true); }

    // A SET-CONTROL, whose answer nobody waits for: some servers never give it.
    void setControl(Control control);

    // The modem's input lines as the server last told them (InputLineBit).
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

// The server's side: it takes every setting a UART has, answers each with
// the value now in use, and answers SET-CONTROL, the masks and the purge, so
// that any RFC 2217 client (the library, pyserial, microcom) opens it.
class ComPortServer : public ComPortConversation {
public:
    // Opens the conversation: DO COM-PORT-OPTION, BINARY both ways, and the
    // input lines. baud: the rate in use until the client asks for another.
    ComPortServer(std::uint32_t baud, std::string signature, int inputLines);

    // How the client sends now, as it last asked.
    std::uint32_t baud() const { return baud_; }
    const Frame& frame() const { return frame_; }

    // The fastest rate a UART is asked for here.
    static constexpr std::uint32_t kHighestRate = 4000000;

private:
    void comPort(unsigned char command, const std::vector<unsigned char>& value) override;
    void answer(unsigned char command, const std::vector<unsigned char>& value);

    std::uint32_t baud_;
    std::string signature_;
    Frame frame_;
    Control dtr_ = Control::DtrOn;
    Control rts_ = Control::RtsOn;
    Control break_ = Control::BreakOff;
};
