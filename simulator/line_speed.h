// The baud rate that the terminal set on its end of the pseudo-terminal: on
// Linux the board's end reads the other end's settings.
#pragma once

// 0 when it cannot be read.
int TerminalBaud(int boardEnd);
