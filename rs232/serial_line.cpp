#include "serial_line.h"

#include "report.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
// termios2 takes any baud rate; <termios.h> would clash with it.
#include <asm/termbits.h>
#else
#include <termios.h>
#endif
#endif

namespace {

// One refill takes at most this much, so a flood cannot make one READBYTE
// hold megabytes; what is left waits in the system for the next refill.
constexpr std::size_t kLargestRefill = 64 * 1024;
constexpr std::size_t kReadPiece = 4096;

const QString kVanished = QStringLiteral(
    "the device went away (cable pulled?); receiving stopped, open the port again when it is back");

QString ParityName(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::OddParity: return QStringLiteral("odd parity");
    case QSerialPort::EvenParity: return QStringLiteral("even parity");
    case QSerialPort::MarkParity: return QStringLiteral("mark parity");
    case QSerialPort::SpaceParity: return QStringLiteral("space parity");
    default: return QStringLiteral("no parity");
    }
}

// An input line of the modem: its bit in the system's status word.
struct InputLine {
    unsigned long bit;
    QSerialPort::PinoutSignal signal;
};

QSerialPort::PinoutSignals Active(unsigned long status, const InputLine (&lines)[4])
{
    QSerialPort::PinoutSignals active = QSerialPort::NoSignal;
    for (const InputLine& line : lines) {
        if (status & line.bit)
            active |= line.signal;
    }
    return active;
}

QString Refused(const LineSettings& settings)
{
    return QStringLiteral("refuses these line settings: %1 data bits with %2")
        .arg(int(settings.dataBits))
        .arg(ParityName(settings.parity));
}

#ifdef Q_OS_WIN

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

QString SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString message = QString::fromWCharArray(text).trimmed();
    ::LocalFree(text);
    return message;
}

QString OpenFailure(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("the device does not exist; is the cable plugged in?");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return QStringLiteral("the port is busy: another program has it open");
    default:
        return QStringLiteral("cannot be opened: %1").arg(SystemMessage(code));
    }
}

#else

QString OpenFailure(int code, const QString& device)
{
    switch (code) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("the device does not exist; is the cable plugged in?");
    case EACCES:
    case EPERM:
        if (QFileInfo::exists(device) && ::access(qPrintable(device), R_OK | W_OK) != 0)
            return QStringLiteral("permission denied; join the dialout group "
                                  "(sudo usermod -aG dialout $USER) and log in again");
        return QStringLiteral("the port is busy: another program has it open");
    case EBUSY:
        return QStringLiteral("the port is busy: another program has it open");
    default:
        return QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

// The lock file that serial programs on this system agree on (Qt Serial Port,
// minicom, the uucp tools): LCK..ttyUSB0 in the first lock folder that can be
// written. Empty when there is none.
QString LockFilePath(const QString& device)
{
    static const char* const kFolders[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"};
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : kFolders) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (info.isDir() && info.isWritable())
            return QStringLiteral("%1/LCK..%2").arg(QString::fromLatin1(folder), name);
    }
    return {};
}

#ifdef Q_OS_LINUX
using DeviceSettings = termios2;

bool GetSettings(int fd, DeviceSettings* settings) { return ::ioctl(fd, TCGETS2, settings) == 0; }
bool SetSettings(int fd, const DeviceSettings& settings) { return ::ioctl(fd, TCSETS2, &settings) == 0; }

void SetSpeed(DeviceSettings* settings, std::int32_t baudRate)
{
    static constexpr struct {
        std::int32_t rate;
        tcflag_t code;
    } kStandard[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                     {150, B150},       {200, B200},       {300, B300},       {600, B600},
                     {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                     {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                     {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
                     {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
                     {3500000, B3500000}, {4000000, B4000000}};
    tcflag_t code = BOTHER;
    for (const auto& standard : kStandard) {
        if (standard.rate == baudRate)
            code = standard.code;
    }
    // A zero input speed means "the same as the output speed".
    settings->c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings->c_cflag |= code;
    settings->c_ispeed = static_cast<speed_t>(baudRate);
    settings->c_ospeed = static_cast<speed_t>(baudRate);
}

constexpr tcflag_t kStickParity = CMSPAR;
#else
using DeviceSettings = termios;

bool GetSettings(int fd, DeviceSettings* settings) { return ::tcgetattr(fd, settings) == 0; }
bool SetSettings(int fd, const DeviceSettings& settings) { return ::tcsetattr(fd, TCSANOW, &settings) == 0; }

// The BSDs and macOS number their speeds by the rate itself.
void SetSpeed(DeviceSettings* settings, std::int32_t baudRate)
{
    ::cfsetspeed(settings, static_cast<speed_t>(baudRate));
}

#ifdef CMSPAR
constexpr tcflag_t kStickParity = CMSPAR;
#else
constexpr tcflag_t kStickParity = 0;
#endif
#endif

// The bits that say what a character on the line looks like.
tcflag_t FrameBits(tcflag_t cflag)
{
    const tcflag_t parity = (cflag & PARENB) ? (cflag & (PARENB | PARODD | kStickParity)) : 0;
    return (cflag & (CSIZE | CSTOPB)) | parity;
}

// Raw, 8-bit clean, no flow control, the receiver on and the modem's carrier
// ignored. A read of an empty line says "nothing yet" (EAGAIN); a read that
// gives 0 or fails means the device has gone.
bool Configure(DeviceSettings* device, const LineSettings& settings)
{
    device->c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY
                                 | INPCK);
    device->c_oflag &= ~tcflag_t(OPOST);
    device->c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    device->c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | kStickParity | CSTOPB | CRTSCTS);
    device->c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    device->c_cflag |= kSizes[int(settings.dataBits) - 5];
    if (settings.stopBits != QSerialPort::OneStop)
        device->c_cflag |= CSTOPB;
    switch (settings.parity) {
    case QSerialPort::OddParity: device->c_cflag |= PARENB | PARODD; break;
    case QSerialPort::EvenParity: device->c_cflag |= PARENB; break;
    case QSerialPort::MarkParity:
        if (kStickParity == 0)
            return false;
        device->c_cflag |= PARENB | PARODD | kStickParity;
        break;
    case QSerialPort::SpaceParity:
        if (kStickParity == 0)
            return false;
        device->c_cflag |= PARENB | kStickParity;
        break;
    default: break;
    }
    device->c_cc[VMIN] = 1;
    device->c_cc[VTIME] = 0;
    return true;
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

#endif

} // namespace

SerialLine::SerialLine(int number) : number_(number) {}

SerialLine::~SerialLine() { close(); }

bool SerialLine::isOpen() const { return handle_ != -1; }

bool SerialLine::open(const QString& device, const LineSettings& settings, int sendTimeoutMs)
{
    sendTimeoutMs_ = sendTimeoutMs;
    if (isOpen() && device != device_)
        close();
    device_ = device;
    if (!isOpen() && !openDevice(device))
        return false;
    return apply(settings);
}

void SerialLine::fail(const QString& why)
{
    Report(number_, device_, why);
    close();
}

#ifdef Q_OS_WIN

bool SerialLine::openDevice(const QString& device)
{
    const QString path = device.startsWith(QLatin1String("\\\\.\\")) ? device : QStringLiteral("\\\\.\\") + device;
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                                        0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Report(number_, device_, OpenFailure(::GetLastError()));
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    // The driver's receive queue holds what arrives between two polls. Its
    // 64 KB are more than any buffer number a caller can ask for (32767).
    ::SetupComm(handle, 64 * 1024, 4096);
    DCB saved{};
    saved.DCBlength = sizeof saved;
    if (::GetCommState(handle, &saved)) {
        savedSettings_.resize(sizeof saved);
        std::memcpy(savedSettings_.data(), &saved, sizeof saved);
    }
    return true;
}

bool SerialLine::apply(const LineSettings& settings)
{
    const HANDLE handle = Handle(handle_);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(handle, &dcb)) {
        fail(QStringLiteral("cannot be set up: %1").arg(SystemMessage(::GetLastError())));
        return false;
    }
    static constexpr BYTE kParities[] = {NOPARITY, NOPARITY, EVENPARITY, ODDPARITY, SPACEPARITY, MARKPARITY};
    dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
    dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
    dcb.Parity = kParities[settings.parity];
    dcb.StopBits = settings.stopBits == QSerialPort::OneStop          ? ONESTOPBIT
                   : settings.stopBits == QSerialPort::OneAndHalfStop ? ONE5STOPBITS
                                                                      : TWOSTOPBITS;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity != QSerialPort::NoParity;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE)
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
    if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE || dcb.fRtsControl == RTS_CONTROL_TOGGLE)
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &dcb)) {
        fail(QStringLiteral("refuses the baud rate %1 or these line settings: %2")
                 .arg(settings.baudRate)
                 .arg(SystemMessage(::GetLastError())));
        return false;
    }
    // A ReadFile that returns at once with what waits, and a WriteFile that
    // waits at most the send timeout.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(sendTimeoutMs_, 1));
    ::SetCommTimeouts(handle, &timeouts);
    return true;
}

void SerialLine::close()
{
    if (!isOpen())
        return;
    const HANDLE handle = Handle(handle_);
    if (savedSettings_.size() == sizeof(DCB))
        ::SetCommState(handle, reinterpret_cast<DCB*>(savedSettings_.data()));
    ::CloseHandle(handle);
    handle_ = -1;
    savedSettings_.clear();
    received_.clear();
    next_ = 0;
    vanished_ = false;
}

void SerialLine::send(int value)
{
    if (!isOpen())
        return;
    if (value < 0 || value > 255) {
        Report(number_, device_, QStringLiteral("%1 is not a byte; nothing was sent").arg(value));
        return;
    }
    const char byte = static_cast<char>(value);
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), &byte, 1, &written, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_REMOVED
            || error == ERROR_GEN_FAILURE)
            vanished_ = true;
    }
    retireVanished();
}

void SerialLine::takeWaiting()
{
    const HANDLE handle = Handle(handle_);
    for (;;) {
        const std::size_t size = received_.size();
        received_.resize(size + kReadPiece);
        DWORD got = 0;
        const BOOL ok = ::ReadFile(handle, received_.data() + size, DWORD(kReadPiece), &got, nullptr);
        received_.resize(size + got);
        if (!ok) {
            vanished_ = true;
            return;
        }
        if (got < kReadPiece || received_.size() >= kLargestRefill)
            return;
    }
}

void SerialLine::setDataTerminalReady(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(Handle(handle_), on ? SETDTR : CLRDTR);
}

void SerialLine::setRequestToSend(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(Handle(handle_), on ? SETRTS : CLRRTS);
}

void SerialLine::setBreak(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(Handle(handle_), on ? SETBREAK : CLRBREAK);
}

QSerialPort::PinoutSignals SerialLine::inputs()
{
    static constexpr InputLine kLines[] = {{MS_CTS_ON, QSerialPort::ClearToSendSignal},
                                           {MS_DSR_ON, QSerialPort::DataSetReadySignal},
                                           {MS_RING_ON, QSerialPort::RingIndicatorSignal},
                                           {MS_RLSD_ON, QSerialPort::DataCarrierDetectSignal}};
    DWORD status = 0;
    if (!isOpen() || !::GetCommModemStatus(Handle(handle_), &status))
        return QSerialPort::NoSignal;
    return Active(status, kLines);
}

#else

bool SerialLine::openDevice(const QString& device)
{
    const QString lockPath = LockFilePath(device);
    if (!lockPath.isEmpty()) {
        auto lock = std::make_unique<QLockFile>(lockPath);
        // Only a lock whose program has ended is stale, however old it is.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            Report(number_, device_, QStringLiteral("the port is busy: another program has it open"));
            return false;
        }
        lock_ = std::move(lock);
    }
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        lock_.reset();
        Report(number_, device_, OpenFailure(code, device));
        return false;
    }
    handle_ = fd;
    DeviceSettings saved{};
    if (!GetSettings(fd, &saved)) {
        fail(QStringLiteral("is not a serial port: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    savedSettings_.resize(sizeof saved);
    std::memcpy(savedSettings_.data(), &saved, sizeof saved);
    // Other programs of this user, which the lock file does not stop, are
    // refused by the system too.
    ::ioctl(fd, TIOCEXCL);
    return true;
}

bool SerialLine::apply(const LineSettings& settings)
{
    const int fd = Descriptor(handle_);
    DeviceSettings device{};
    GetSettings(fd, &device);
    if (!Configure(&device, settings)) {
        fail(Refused(settings));
        return false;
    }
    SetSpeed(&device, settings.baudRate);
    if (!SetSettings(fd, device)) {
        fail(QStringLiteral("refuses the baud rate %1: %2")
                 .arg(settings.baudRate)
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // A device may keep what it cannot do without saying so (a
    // pseudo-terminal keeps 8 data bits and no parity); what it holds tells.
    DeviceSettings held{};
    if (!GetSettings(fd, &held) || FrameBits(held.c_cflag) != FrameBits(device.c_cflag)) {
        fail(Refused(settings));
        return false;
    }
    return true;
}

void SerialLine::close()
{
    if (!isOpen())
        return;
    const int fd = Descriptor(handle_);
    if (savedSettings_.size() == sizeof(DeviceSettings)) {
        DeviceSettings saved{};
        std::memcpy(&saved, savedSettings_.data(), sizeof saved);
        SetSettings(fd, saved);
    }
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    lock_.reset();
    handle_ = -1;
    savedSettings_.clear();
    received_.clear();
    next_ = 0;
    vanished_ = false;
}

void SerialLine::send(int value)
{
    if (!isOpen())
        return;
    if (value < 0 || value > 255) {
        Report(number_, device_, QStringLiteral("%1 is not a byte; nothing was sent").arg(value));
        return;
    }
    const int fd = Descriptor(handle_);
    const unsigned char byte = static_cast<unsigned char>(value);
    for (;;) {
        if (::write(fd, &byte, 1) == 1)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            // The system's output queue is full: wait for room, at most the timeout.
            pollfd room{fd, POLLOUT, 0};
            if (::poll(&room, 1, sendTimeoutMs_) == 1 && room.revents == POLLOUT)
                continue;
            break;
        }
        vanished_ = true;
        break;
    }
    retireVanished();
}

void SerialLine::takeWaiting()
{
    const int fd = Descriptor(handle_);
    while (received_.size() < kLargestRefill) {
        const std::size_t size = received_.size();
        received_.resize(size + kReadPiece);
        const ssize_t got = ::read(fd, received_.data() + size, kReadPiece);
        received_.resize(size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        // A raw tty with VMIN 1 says EAGAIN when it is empty; an end of file
        // or any other error means the device is gone.
        if (got == 0 || errno != EAGAIN)
            vanished_ = true;
        return;
    }
}

void SerialLine::setDataTerminalReady(bool on)
{
    int line = TIOCM_DTR;
    if (isOpen())
        ::ioctl(Descriptor(handle_), on ? TIOCMBIS : TIOCMBIC, &line);
}

void SerialLine::setRequestToSend(bool on)
{
    int line = TIOCM_RTS;
    if (isOpen())
        ::ioctl(Descriptor(handle_), on ? TIOCMBIS : TIOCMBIC, &line);
}

void SerialLine::setBreak(bool on)
{
    if (isOpen())
        ::ioctl(Descriptor(handle_), on ? TIOCSBRK : TIOCCBRK);
}

QSerialPort::PinoutSignals SerialLine::inputs()
{
    static constexpr InputLine kLines[] = {{TIOCM_CTS, QSerialPort::ClearToSendSignal},
                                           {TIOCM_DSR, QSerialPort::DataSetReadySignal},
                                           {TIOCM_RI, QSerialPort::RingIndicatorSignal},
                                           {TIOCM_CD, QSerialPort::DataCarrierDetectSignal}};
    int lines = 0;
    if (!isOpen() || ::ioctl(Descriptor(handle_), TIOCMGET, &lines) != 0)
        return QSerialPort::NoSignal;
    return Active(static_cast<unsigned long>(lines), kLines);
}

#endif

int SerialLine::refill()
{
    received_.clear();
    next_ = 0;
    if (!isOpen())
        return -1;
    takeWaiting();
    retireVanished();
    return next_ < received_.size() ? received_[next_++] : -1;
}

// A vanished device is closed, but what it sent before stays to be read.
void SerialLine::retireVanished()
{
    if (!vanished_ || !isOpen())
        return;
    std::vector<unsigned char> unread(received_.begin() + static_cast<std::ptrdiff_t>(next_), received_.end());
    received_.clear();
    vanished_ = false;
    takeWaiting();
    unread.insert(unread.end(), received_.begin(), received_.end());
    Report(number_, device_, kVanished);
    close();
    received_ = std::move(unread);
    next_ = 0;
}
