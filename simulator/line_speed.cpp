#include "line_speed.h"

// termios2 gives any rate as a number; <termios.h> would clash with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int TerminalBaud(int boardEnd)
{
    termios2 settings{};
    if (::ioctl(boardEnd, TCGETS2, &settings) != 0)
        return 0;
    return static_cast<int>(settings.c_ospeed);
}
