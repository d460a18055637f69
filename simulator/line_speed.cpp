// SPDX-License-Identifier: MIT
#include "line_speed.h"

// termios2 gives any rate as a number; <termios.h> would clash with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int TerminalBaud(int boardEnd)
{
    termios2 settings{};
    if (::ioctl(boardEnd, TCGETS2, &settings) != 0)
        return 0;
    // c_ospeed holds the output rate as a plain number, such as 9600, not as a B-constant.
    return static_cast<int>(settings.c_ospeed);
}

FrameShape TerminalFrame(int boardEnd)
{
    termios2 settings{};
    if (::ioctl(boardEnd, TCGETS2, &settings) != 0)
        return {};
    static constexpr int kBits[] = {5, 6, 7, 8};
    FrameShape shape;
    // CSIZE spans bits 4 and 5, with CS5 to CS8 as 0 to 3 there: CS8, 0x30, shifts to 3 and picks
    // 8.
    shape.dataBits = kBits[(settings.c_cflag & CSIZE) >> 4];
    if (settings.c_cflag & PARENB) {
        // With CMSPAR the parity bit is fixed, and PARODD then means mark, otherwise space.
        const bool stick = (settings.c_cflag & CMSPAR) != 0;
        const bool odd = (settings.c_cflag & PARODD) != 0;
        shape.parity = stick ? (odd ? FrameParity::Mark : FrameParity::Space) : (odd ? FrameParity::Odd : FrameParity::Even);
    }
    shape.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    return shape;
}
