#include "line_settings.h"

std::optional<LineSettings> LineSettingsFromCodes(std::int32_t baudRate, std::int16_t parity,
                                                  std::int16_t dataBits, std::int16_t stopBits,
                                                  QString* reason)
{
    static constexpr QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                        QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                        QSerialPort::SpaceParity};
    if (baudRate <= 0) {
        *reason = QStringLiteral("the baud rate %1 is not a rate; it must be above 0").arg(baudRate);
        return std::nullopt;
    }
    if (parity < 0 || parity > 4) {
        *reason = QStringLiteral("the parity code %1 is none of 0 none, 1 odd, 2 even, 3 mark, 4 space").arg(parity);
        return std::nullopt;
    }
    if (dataBits < 5 || dataBits > 8) {
        *reason = QStringLiteral("%1 data bits is not a setting; a serial port has 5 to 8").arg(dataBits);
        return std::nullopt;
    }
    if (stopBits < 0 || stopBits > 2) {
        *reason = QStringLiteral("the stop-bits code %1 is none of 0 one, 1 one and a half, 2 two").arg(stopBits);
        return std::nullopt;
    }
    if (stopBits == 1 && dataBits != 5) {
        *reason = QStringLiteral("one and a half stop bits go only with 5 data bits, not %1").arg(dataBits);
        return std::nullopt;
    }
    if (stopBits == 2 && dataBits == 5) {
        *reason = QStringLiteral("two stop bits go only with 6 to 8 data bits, not 5");
        return std::nullopt;
    }

    QSerialPort::StopBits stop = QSerialPort::OneStop;
    if (stopBits == 1) {
#ifdef Q_OS_WIN
        stop = QSerialPort::OneAndHalfStop;
#else
        // The termios interface has no 1.5; with 5 data bits a UART sends its
        // "two" stop bits as one and a half.
        stop = QSerialPort::TwoStop;
#endif
    } else if (stopBits == 2) {
        stop = QSerialPort::TwoStop;
    }
    return LineSettings{baudRate, kParities[parity], static_cast<QSerialPort::DataBits>(dataBits), stop};
}
