// SPDX-License-Identifier: MIT
// The baud rate that the terminal set on its end of the pseudo-terminal: on
// Linux the board's end reads the other end's settings.
#pragma once

#include "uart.h"

// 0 when it cannot be read.
int TerminalBaud(int boardEnd);

// How the terminal frames its bytes, as far as the device shows it: a
// pseudo-terminal carries the stop bits, and always says 8 data bits and no
// parity.
FrameShape TerminalFrame(int boardEnd);
