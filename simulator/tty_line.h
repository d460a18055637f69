// SPDX-License-Identifier: MIT
// How a tty is set, read from either of its ends through termios2 (so that
// a custom baud rate shows as its number): for the board, what the terminal
// asked of its port; for the tests, what the library asked of a device.
// Linux only.
#pragma once

#include "uart.h"

struct TtyLine {
    int baudRate;
    // A pseudo-terminal carries the stop bits, and always says 8 data bits
    // and no parity.
    Frame shape;
    // No echo, no line editing, no CR/LF translation, no software flow
    // control, and the receiver on.
    bool raw;
};

// The settings of the tty that fd is an end of; all zero when they cannot be read.
TtyLine ReadTtyLine(int fd);
