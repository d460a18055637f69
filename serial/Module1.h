// SPDX-License-Identifier: MIT
// The binding to the serial port library RS232.
//
// The library is loaded by its name when the first of these routines is
// called, never before, from the program's own folder first and then from
// where the system keeps libraries (never from the working folder). Each
// routine is looked up by its name on its own first call and kept.
//
// When the library or one of its routines cannot be found, one line
// on standard error says so; OPENCOM then gives 0, READBYTE and the input lines -1 or 0, and
// the others do nothing. The next OPENCOM tries the load again, so a user who
// mends the installation need not restart.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Module1 {

std::int16_t OPENCOM(std::int16_t port, std::int32_t baud, std::int16_t parity, std::int16_t dataBits,
                     std::int16_t stopBits, std::int16_t timeout, std::int16_t buffer);
void CLOSECOM(std::int16_t port);
void SENDBYTE(std::int16_t port, std::int16_t value);
std::int16_t READBYTE(std::int16_t port);

void DTR(std::int16_t port, std::int16_t on);
void RTS(std::int16_t port, std::int16_t on);
void TXD(std::int16_t port, std::int16_t on);
std::int16_t CTS(std::int16_t port);
std::int16_t DSR(std::int16_t port);
std::int16_t RI(std::int16_t port);
std::int16_t DCD(std::int16_t port);
std::int16_t INPUTS(std::int16_t port);
void TIMEINIT();
std::int32_t TIMEREAD();
void DELAY(std::int16_t milliseconds);
void REALTIME();
void NORMALTIME();

// Words for a person, from a library that has them; empty from one that
// lacks the routine, which is then not reported.

// The last report the library made for a port, and how many there have been
// since it was loaded (0: none, and no text).
struct Report {
    std::int32_t count;
    QString text;
};
std::optional<Report> COMREPORT(std::int16_t port);

// The device that a port names now and its description, or why there is none.
std::optional<QString> COMDEVICE(std::int16_t port);

// The same as codes (RS232.h's RS232_REASON) with their parts: the device,
// then the reason's details; for the device now, with code 0, the device
// and its description. asked is RS232.h's RS232_ASKED.
struct Reason {
    std::int32_t code;
    QStringList parts;
};
std::optional<Reason> COMREASON(std::int16_t port, std::int16_t asked);

// The binding's last problem, as it said it on standard error: the library
// that would not load, or a routine it lacks; empty when there was none.
QString BindingProblem();

} // namespace Module1
