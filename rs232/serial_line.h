// One port of the library: a device opened with Qt Serial Port, and the
// bytes it received, kept until they are read.
#pragma once

#include "line_settings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

class SerialLine {
public:
    explicit SerialLine(int number);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device with the settings, or applies them when it is open
    // already. False, with the reason reported, when that fails; the line is
    // closed then.
    bool open(const QString& device, const LineSettings& settings, int sendTimeoutMs);
    void close();
    bool isOpen() const;

    // Sends one byte, waiting at most the send timeout for the system to take
    // it; a value outside 0-255 is reported and nothing is sent.
    void send(int value);

    // The next received byte 0-255, or -1 when none is waiting.
    int read();

    void setDataTerminalReady(bool on);
    void setRequestToSend(bool on);
    void setBreak(bool on);
    QSerialPort::PinoutSignals inputs();

    // What was asked of the device, for those who check it.
    const QSerialPort& port() const { return serial_; }

private:
    bool apply(const LineSettings& settings);
    void refill();
    void onError(QSerialPort::SerialPortError error);
    void retireVanished();
    void fail(const QString& why);

    int number_;
    QSerialPort serial_;
    QString device_;
    int sendTimeoutMs_ = 0;
    QByteArray received_;
    qsizetype next_ = 0;
    bool vanished_ = false;
};
