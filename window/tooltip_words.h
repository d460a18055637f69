// SPDX-License-Identifier: MIT
// What Label1's and Combo1's tooltips say, in the user's language: the
// window words the library's reasons from their codes (RS232.h), so that a
// translation needs no matching of English texts.
#pragma once

#include "terminal_rules.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A reason of the library's: its code and its parts, the device first.
// "COM1 (/dev/ttyUSB0): the port is busy: another program has it open".
QString ReportInWords(std::int16_t port, std::int32_t code, const QStringList& parts);

// The device a port names now, from the library's code for it (0: one is
// there) and parts: "/dev/ttyUSB0 (FT232R USB UART)", or why there is none.
QString DeviceInWords(std::int32_t code, const QStringList& parts);

// Why the lists' texts make no open: "The port "8 COM8" names no port: ...".
QString FaultInWords(const OpenFault& fault, const QString& text);

// The line settings of an open: "4800 baud, 8 data bits, no parity, 1 stop bit".
QString SettingsInWords(const OpenArguments& call);

// What follows a report that the device went away.
QString PlugBackIn();
