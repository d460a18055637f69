#include "serial_line.h"

#include "report.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// Qt Serial Port gives one error for "not permitted" and "in use"; the
// access rights of the device tell the two apart.
QString OpenFailure(const QSerialPort& serial, const QString& device)
{
    switch (serial.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("the device does not exist; is the cable plugged in?");
    case QSerialPort::PermissionError:
#ifndef Q_OS_WIN
        if (QFileInfo::exists(device) && ::access(qPrintable(device), R_OK | W_OK) != 0)
            return QStringLiteral("permission denied; join the dialout group "
                                  "(sudo usermod -aG dialout $USER) and log in again");
#else
        Q_UNUSED(device);
#endif
        return QStringLiteral("the port is busy: another program has it open");
    default:
        return QStringLiteral("cannot be opened: %1").arg(serial.errorString());
    }
}

} // namespace

SerialLine::SerialLine(int number) : number_(number)
{
    // Every byte that arrives is kept until it is read.
    serial_.setReadBufferSize(0);
    QObject::connect(&serial_, &QSerialPort::errorOccurred, &serial_,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

SerialLine::~SerialLine()
{
    QuietNotifierWarnings quiet;
    serial_.close();
}

bool SerialLine::open(const QString& device, const LineSettings& settings, int sendTimeoutMs)
{
    QuietNotifierWarnings quiet;
    sendTimeoutMs_ = sendTimeoutMs;
    if (serial_.isOpen() && device != device_)
        close();
    device_ = device;
    if (!serial_.isOpen()) {
        received_.clear();
        next_ = 0;
        vanished_ = false;
        serial_.clearError();
        serial_.setPortName(device);
        if (!serial_.open(QIODevice::ReadWrite)) {
            Report(number_, device_, OpenFailure(serial_, device_));
            return false;
        }
    }
    return apply(settings);
}

bool SerialLine::apply(const LineSettings& settings)
{
    if (!serial_.setBaudRate(settings.baudRate)) {
        fail(QStringLiteral("refuses the baud rate %1: %2").arg(settings.baudRate).arg(serial_.errorString()));
        return false;
    }
    if (!serial_.setDataBits(settings.dataBits) || !serial_.setParity(settings.parity)
        || !serial_.setStopBits(settings.stopBits) || !serial_.setFlowControl(QSerialPort::NoFlowControl)) {
        fail(QStringLiteral("refuses these line settings: %1").arg(serial_.errorString()));
        return false;
    }
    return true;
}

void SerialLine::fail(const QString& why)
{
    Report(number_, device_, why);
    close();
}

void SerialLine::close()
{
    QuietNotifierWarnings quiet;
    serial_.close();
    received_.clear();
    next_ = 0;
    vanished_ = false;
}

bool SerialLine::isOpen() const { return serial_.isOpen(); }

void SerialLine::send(int value)
{
    if (!serial_.isOpen())
        return;
    if (value < 0 || value > 255) {
        Report(number_, device_, QStringLiteral("%1 is not a byte; nothing was sent").arg(value));
        return;
    }
    QuietNotifierWarnings quiet;
    const char byte = static_cast<char>(value);
    serial_.write(&byte, 1);
    serial_.waitForBytesWritten(sendTimeoutMs_);
    retireVanished();
}

int SerialLine::read()
{
    if (next_ >= received_.size())
        refill();
    if (next_ >= received_.size())
        return -1;
    return static_cast<unsigned char>(received_[next_++]);
}

void SerialLine::refill()
{
    received_.clear();
    next_ = 0;
    if (!serial_.isOpen())
        return;
    QuietNotifierWarnings quiet;
    // In a program with an event loop the port has usually taken in what
    // arrived already; otherwise one poll and one read fetch all that waits.
    if (serial_.bytesAvailable() == 0)
        serial_.waitForReadyRead(0);
    // readAll() of nothing still sets aside a chunk to read into.
    if (serial_.bytesAvailable() > 0)
        received_ = serial_.readAll();
    retireVanished();
}

void SerialLine::onError(QSerialPort::SerialPortError error)
{
    // A serial device that reads as ended has gone: a tty in raw mode gives
    // no end of file while it is there.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!gone || vanished_ || !serial_.isOpen())
        return;
    vanished_ = true;
    // Closing inside Qt's own notification is not safe; in a program with an
    // event loop the close comes right after it, before the notifier can fire
    // again, and otherwise right after the library's own call returns.
    if (QAbstractEventDispatcher::instance() != nullptr)
        QMetaObject::invokeMethod(&serial_, [this] { retireVanished(); }, Qt::QueuedConnection);
}

// A vanished device is closed, but what it sent before stays to be read.
void SerialLine::retireVanished()
{
    if (!vanished_ || !serial_.isOpen())
        return;
    const QByteArray unread = received_.mid(next_) + serial_.readAll();
    Report(number_, device_,
           QStringLiteral("the device went away (cable pulled?); receiving stopped, open the port again when it is back"));
    {
        QuietNotifierWarnings quiet;
        serial_.close();
    }
    received_ = unread;
    next_ = 0;
}

void SerialLine::setDataTerminalReady(bool on)
{
    if (serial_.isOpen())
        serial_.setDataTerminalReady(on);
}

void SerialLine::setRequestToSend(bool on)
{
    if (serial_.isOpen())
        serial_.setRequestToSend(on);
}

void SerialLine::setBreak(bool on)
{
    if (serial_.isOpen())
        serial_.setBreakEnabled(on);
}

QSerialPort::PinoutSignals SerialLine::inputs()
{
    if (!serial_.isOpen())
        return QSerialPort::NoSignal;
    return serial_.pinoutSignals();
}
