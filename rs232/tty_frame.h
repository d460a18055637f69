// SPDX-License-Identifier: MIT
// A frame in termios' bits, both ways: what the library asks of a tty, and
// what a tty holds as the library, the board and the tests read it back.
// Linux only.
#pragma once

#include "frame.h"

// termios2 gives any rate as a number; <termios.h> would clash with it.
#include <asm/termbits.h>

// The size, parity and stop bits of a frame. termios has no one and a half
// stop bits: with 5 data bits a UART sends its "two" as one and a half.
inline tcflag_t TtyFrameBits(const Frame& frame)
{
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    static constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
    return kSizes[frame.dataBits - 5] | kParities[static_cast<int>(frame.parity)]
        | (frame.stopBits == StopBits::One ? 0 : CSTOPB);
}

// Every bit that TtyFrameBits sets.
constexpr tcflag_t kTtyFrameBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

inline Frame FrameOfTty(tcflag_t cflag)
{
    static constexpr int kBits[] = {5, 6, 7, 8};
    Frame frame;
    frame.dataBits = kBits[(cflag & CSIZE) >> 4];
    if (cflag & PARENB) {
        const bool stuck = cflag & CMSPAR;
        const bool odd = cflag & PARODD;
        frame.parity = stuck ? (odd ? Parity::Mark : Parity::Space) : (odd ? Parity::Odd : Parity::Even);
    }
    frame.stopBits = !(cflag & CSTOPB) ? StopBits::One : frame.dataBits == 5 ? StopBits::OneAndAHalf : StopBits::Two;
    return frame;
}
