// SPDX-License-Identifier: MIT
// The board's side of Telnet Com Port Control: it takes every setting the
// terminal asks for, answers each with the value now in use, and answers
// SET-CONTROL, so that any RFC 2217 client (the terminal's library,
// pyserial, microcom) opens it as a port.
#pragma once

#include "rfc2217.h"
#include "uart.h"

class ComPortServer : public TelnetConversation {
public:
    // Opens the conversation: DO COM-PORT-OPTION, BINARY both ways, and the
    // modem lines (CTS, DSR and DCD active, as a board's cable has them).
    // baud: the rate in use until the client asks for another.
    explicit ComPortServer(int baud);

    // How the terminal sends now, as it last asked.
    int baud() const { return static_cast<int>(baud_); }
    FrameShape shape() const;

    static constexpr char kName[] = "picaxe-board";

private:
    void comPort(unsigned char command, const std::vector<unsigned char>& value) override;
    void answer(unsigned char command, const std::vector<unsigned char>& value);

    std::uint32_t baud_;
    unsigned char dataSize_ = 8;
    unsigned char parity_ = 1;
    unsigned char stopSize_ = 1;
    unsigned char dtr_ = static_cast<unsigned char>(Control::DtrOn);
    unsigned char rts_ = static_cast<unsigned char>(Control::RtsOn);
    unsigned char break_ = static_cast<unsigned char>(Control::BreakOff);
};
