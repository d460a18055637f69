// SPDX-License-Identifier: MIT
#include "device_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

DeviceSettings ReadDeviceSettings(int fd)
{
    termios2 held{};
    ::ioctl(fd, TCGETS2, &held);
    // CSIZE shifted down by 4 gives 0 to 3, so CS5 reads 5 and CS8 (0x30) reads 8.
    static constexpr int kBits[] = {5, 6, 7, 8};
    const bool raw = (held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0
        && (held.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP)) == 0 && (held.c_oflag & OPOST) == 0
        && (held.c_cflag & CREAD) != 0;
    // c_ospeed holds the rate as a number, so a custom rate reads as itself.
    return DeviceSettings{static_cast<int>(held.c_ospeed), kBits[(held.c_cflag & CSIZE) >> 4],
                          (held.c_cflag & PARENB) != 0, (held.c_cflag & CSTOPB) != 0, raw};
}
