// SPDX-License-Identifier: MIT
// The board's end of the serial line: a pseudo-terminal that the terminal
// opens as a device (pty_line_posix.cpp; Windows has none), or an RFC 2217
// server on 127.0.0.1 that it opens as rfc2217://127.0.0.1:PORT
// (rfc2217_line.cpp), on any system.
#pragma once

#include "uart.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// What the board makes of bytes that the terminal sent with its rate (0
// when the line cannot tell) and frame: what to send back.
using Arrivals = std::function<std::string(const unsigned char* bytes, std::size_t count, int terminalBaud,
                                           const Frame& shape)>;

// A line that serves while it lives, and the name under which the terminal
// opens it; or, where it cannot be made, null and why.
struct ServedLine {
    std::unique_ptr<QObject> line;
    QString address;
    QString error;
};

ServedLine ServePseudoTerminal(Arrivals arrivals);

// port: 0 takes a free one. baud: the rate in use until the terminal asks
// for one. A new connection replaces the one before.
ServedLine ServeRfc2217(quint16 port, int baud, Arrivals arrivals);
