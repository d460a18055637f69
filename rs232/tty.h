// SPDX-License-Identifier: MIT
// What a line asks of a tty beyond reading and writing: its settings, its
// output queue and its modem lines. These are the system's own calls,
// unless a test stands a double in for a driver that rounds a rate, holds
// output or has modem lines, which a pseudo-terminal never does. Linux only.
#pragma once

// termios2 takes any baud rate as a number; <termios.h> would clash with it.
#include <asm/termbits.h>
using TtySettings = termios2;

class Tty {
public:
    virtual ~Tty() = default;
    virtual bool getSettings(int fd, TtySettings* settings);
    virtual bool setSettings(int fd, const TtySettings& settings);
    // Bytes written that the device has yet to send; -1 when it cannot tell.
    virtual long outputQueued(int fd);
    // The modem's lines as TIOCM_ bits; -1 when the device cannot tell.
    virtual int modemLines(int fd);
    // For a UART that makes its rate as this rate divided by a whole number
    // (the 8250 family, whose driver reports the rate asked, not the one it
    // made), this rate; 0 for any other device.
    virtual long uartBaudBase(int fd);
};

// The Tty that lines use: the system's own, or the one given to UseTty.
Tty& CurrentTty();
// Lines use this one from now on; null gives them the system's own again.
void UseTty(Tty* tty);
