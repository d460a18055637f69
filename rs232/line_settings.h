// Line settings as the library's callers number them, checked and turned
// into what Qt Serial Port asks of the device.
#pragma once

#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <optional>

struct LineSettings {
    qint32 baudRate;
    QSerialPort::Parity parity;
    QSerialPort::DataBits dataBits;
    QSerialPort::StopBits stopBits;
};

// Parity codes 0-4 (none, odd, even, mark, space), data bits 5-8, stop-bits
// codes 0-2 (one, one and a half, two), as a UART allows them together.
// Empty with the reason in words when the combination is not one a UART has.
std::optional<LineSettings> LineSettingsFromCodes(std::int32_t baudRate, std::int16_t parity,
                                                  std::int16_t dataBits, std::int16_t stopBits,
                                                  QString* reason);
