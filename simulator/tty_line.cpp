// SPDX-License-Identifier: MIT
#include "tty_line.h"

// termios2 gives any rate as a number; <termios.h> would clash with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

TtyLine ReadTtyLine(int fd)
{
    termios2 held{};
    if (::ioctl(fd, TCGETS2, &held) != 0)
        return {0, {}, false};
    static constexpr int kBits[] = {5, 6, 7, 8};
    FrameShape shape;
    shape.dataBits = kBits[(held.c_cflag & CSIZE) >> 4];
    if (held.c_cflag & PARENB) {
        const bool stick = (held.c_cflag & CMSPAR) != 0;
        const bool odd = (held.c_cflag & PARODD) != 0;
        shape.parity = stick ? (odd ? FrameParity::Mark : FrameParity::Space) : (odd ? FrameParity::Odd : FrameParity::Even);
    }
    shape.stopBits = (held.c_cflag & CSTOPB) ? 2 : 1;
    const bool raw = (held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0
        && (held.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP)) == 0 && (held.c_oflag & OPOST) == 0
        && (held.c_cflag & CREAD) != 0;
    return {static_cast<int>(held.c_ospeed), shape, raw};
}
