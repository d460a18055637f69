// SPDX-License-Identifier: MIT
#include "tty_line.h"

#include "tty_frame.h"

#include <sys/ioctl.h>

TtyLine ReadTtyLine(int fd)
{
    // TCGETS2 fills termios2, whose c_ospeed holds the rate as a plain number; if the read fails,
    // the result has rate 0 and raw false.
    termios2 held{};
    if (::ioctl(fd, TCGETS2, &held) != 0)
        return {0, {}, false};
    const Frame shape = FrameOfTty(held.c_cflag);
    const bool raw = (held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0
        && (held.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP)) == 0 && (held.c_oflag & OPOST) == 0
        && (held.c_cflag & CREAD) != 0;
    return {static_cast<int>(held.c_ospeed), shape, raw};
}
