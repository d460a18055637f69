// One port of the library: a serial device, opened and read by the system's
// own serial interface (termios, or the Win32 comm API).
//
// Why not Qt Serial Port for the line itself: it reads whatever arrives into
// its own buffer from a socket notifier, so a program with an event loop
// wakes for every piece a USB adapter delivers (a thousand times a second),
// and a port that is open but never read grows that buffer without limit.
// Qt has no public switch for that notifier. This line reads only when
// READBYTE finds its buffer empty: one non-blocking read of everything that
// waits. Between two reads the operating system holds what arrives, and
// nothing wakes the program. Qt Serial Port still lists the ports.
//
// Everything that speaks to the system is in serial_line.cpp.
#pragma once

#include "line_settings.h"

#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QLockFile;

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
    int read()
    {
        if (next_ < received_.size())
            return received_[next_++];
        return refill();
    }

    void setDataTerminalReady(bool on);
    void setRequestToSend(bool on);
    void setBreak(bool on);
    QSerialPort::PinoutSignals inputs();

private:
    bool openDevice(const QString& device);
    bool apply(const LineSettings& settings);
    int refill();
    void takeWaiting();
    void retireVanished();
    void fail(const QString& why);

    int number_;
    // A file descriptor, or a Windows HANDLE; -1 when closed.
    std::intptr_t handle_ = -1;
    std::unique_ptr<QLockFile> lock_;
    QString device_;
    int sendTimeoutMs_ = 0;
    std::vector<unsigned char> received_;
    std::size_t next_ = 0;
    bool vanished_ = false;
    // The device's settings before this line changed them, put back at close.
    std::vector<unsigned char> savedSettings_;
};
