// SPDX-License-Identifier: MIT
// A line on Linux, through termios2, which takes any rate as a number.
#include "link.h"

#include "poll_within.h"
#include "port_lock.h"
#include "tty.h"
#include "tty_frame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/serial.h>

namespace {

// Never destroyed: ports still open when the program ends are closed by
// the destructors of statics, in an order that no one chooses.
Tty& SystemTty()
{
    static Tty& tty = *new Tty;
    return tty;
}

Tty* currentTty = nullptr;

// Waiting for the output to drain: what the queued bytes take on the wire,
// plus this for the device's own buffers, and never longer than a person
// waits for a click.
constexpr std::chrono::milliseconds kDrainMargin{100};
constexpr std::chrono::milliseconds kLongestDrain{2000};
constexpr std::chrono::milliseconds kDrainPoll{1};

std::string SystemError(int code) { return std::strerror(code); }

Said OpenFailure(int code, const std::string& device)
{
    switch (code) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    // A node whose hardware was removed (a PCI card's UART) stays, and fails with EIO.
    case EIO:
        return {Reason::DeviceMissing, {}};
    case EACCES:
    case EPERM: {
        struct stat status {};
        if (::stat(device.c_str(), &status) == 0 && ::access(device.c_str(), R_OK | W_OK) != 0)
            return {Reason::PermissionDenied, {}};
        return {Reason::Busy, {}};
    }
    case EBUSY:
        return {Reason::Busy, {}};
    default:
        return {Reason::CannotOpen, {SystemError(code)}};
    }
}

void SetSpeed(TtySettings* settings, std::int32_t baudRate)
{
    static constexpr struct {
        std::int32_t rate;
        tcflag_t code;
    } kStandard[] = {{50, B50},           {75, B75},           {110, B110},         {134, B134},
                     {150, B150},         {200, B200},         {300, B300},         {600, B600},
                     {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
                     {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
                     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
                     {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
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

// The rate that the device makes: what it holds, and on a UART the base rate
// over the nearest whole divisor, as its driver programs the chip.
std::int64_t HeldSpeed(int fd, const TtySettings& settings)
{
    const std::int64_t held = settings.c_ospeed;
    const long base = CurrentTty().uartBaudBase(fd);
    if (base <= 0 || held <= 0)
        return held;
    const std::int64_t divisor = std::max<std::int64_t>(1, (base + held / 2) / held);
    return (base + divisor / 2) / divisor;
}

// What a tty holds, in the library's codes.
HeldSettings Held(int fd, const TtySettings& settings)
{
    const Frame frame = FrameOfTty(settings.c_cflag);
    return {HeldSpeed(fd, settings), static_cast<int>(frame.parity), frame.dataBits, static_cast<int>(frame.stopBits)};
}

// Raw, 8-bit clean, no flow control, the receiver on and the modem's carrier
// ignored. A read of an empty line says "nothing yet" (EAGAIN); a read that
// gives 0 or fails means the device has gone.
void Configure(TtySettings* device, const LineSettings& settings)
{
    device->c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    device->c_oflag &= ~tcflag_t(OPOST);
    device->c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    device->c_cflag &= ~tcflag_t(kTtyFrameBits | CRTSCTS);
    device->c_cflag |= CLOCAL | CREAD | TtyFrameBits({settings.dataBits, settings.parity, settings.stopBits});
    device->c_cc[VMIN] = 1;
    device->c_cc[VTIME] = 0;
}

} // namespace

bool Tty::getSettings(int fd, TtySettings* settings) { return ::ioctl(fd, TCGETS2, settings) == 0; }

bool Tty::setSettings(int fd, const TtySettings& settings) { return ::ioctl(fd, TCSETS2, &settings) == 0; }

long Tty::outputQueued(int fd)
{
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return -1;
    // A UART's last byte may still be in its shift register when the queue is empty.
    unsigned int status = 0;
    if (queued == 0 && ::ioctl(fd, TIOCSERGETLSR, &status) == 0 && !(status & TIOCSER_TEMT))
        queued = 1;
    return queued;
}

int Tty::modemLines(int fd)
{
    int lines = 0;
    return ::ioctl(fd, TIOCMGET, &lines) == 0 ? lines : -1;
}

long Tty::uartBaudBase(int fd)
{
    // USB adapters and pseudo-terminals give no UART type.
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0 || serial.type == PORT_UNKNOWN)
        return 0;
    return serial.baud_base;
}

Tty& CurrentTty() { return currentTty ? *currentTty : SystemTty(); }

void UseTty(Tty* tty) { currentTty = tty; }

namespace {

class Device : public Link {
public:
    Device(int fd, std::unique_ptr<PortLock> lock, const TtySettings& saved) : fd_(fd), lock_(std::move(lock)), saved_(saved)
    {
        // Other programs of this user, which a lock file does not stop, are
        // refused by the system too.
        ::ioctl(fd_, TIOCEXCL);
    }

    ~Device() override
    {
        CurrentTty().setSettings(fd_, saved_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    std::optional<Said> apply(const LineSettings& settings, std::chrono::milliseconds sendTimeout) override
    {
        sendTimeout_ = sendTimeout;
        TtySettings asked{};
        CurrentTty().getSettings(fd_, &asked);
        Configure(&asked, settings);
        SetSpeed(&asked, settings.baudRate);
        if (!CurrentTty().setSettings(fd_, asked))
            return Said{Reason::RefusesBaudRate, {std::to_string(settings.baudRate), SystemError(errno)}};
        // A device may keep what it cannot do without saying so: a
        // pseudo-terminal keeps 8 data bits and no parity, a USB adapter rounds
        // a rate to one it can make; what it holds tells.
        TtySettings held{};
        if (!CurrentTty().getSettings(fd_, &held))
            return Said{Reason::CannotSetUp, {SystemError(errno)}};
        return HeldAgainstAsked(Held(fd_, held), settings);
    }

    bool stillThere() override
    {
        TtySettings held{};
        return CurrentTty().getSettings(fd_, &held);
    }

    void drain(const std::optional<LineSettings>& settings) override
    {
        Tty& tty = CurrentTty();
        long queued = settings ? tty.outputQueued(fd_) : -1;
        if (queued <= 0)
            return;
        const auto wait = std::min<std::chrono::steady_clock::duration>(
            TimeToSend(static_cast<std::size_t>(queued), *settings) + kDrainMargin, kLongestDrain);
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (queued > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kDrainPoll);
            queued = tty.outputQueued(fd_);
        }
    }

    Written write(unsigned char byte) override
    {
        for (;;) {
            if (::write(fd_, &byte, 1) == 1)
                return Written::Yes;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                return Written::Gone;
            // The system's output queue is full: wait for room, at most the timeout.
            pollfd room{fd_, POLLOUT, 0};
            const int ready = PollWithin(&room, sendTimeout_);
            if (ready == 1 && room.revents == POLLOUT)
                continue;
            return ready == 1 ? Written::Gone : Written::TimedOut;
        }
    }

    bool takeWaiting(std::vector<unsigned char>& received) override
    {
        while (received.size() < kLargestRefill) {
            const std::size_t size = received.size();
            received.resize(size + kReadPiece);
            const ssize_t got = ::read(fd_, received.data() + size, kReadPiece);
            received.resize(size + static_cast<std::size_t>(got > 0 ? got : 0));
            if (got > 0)
                continue;
            if (got < 0 && errno == EINTR)
                continue;
            // A raw tty with VMIN 1 says EAGAIN when it is empty; an end of file
            // or any other error means the device is gone.
            return got < 0 && errno == EAGAIN;
        }
        return true;
    }

    bool setDataTerminalReady(bool on) override { return setModemLine(TIOCM_DTR, on); }

    bool setRequestToSend(bool on) override { return setModemLine(TIOCM_RTS, on); }

    // A device that cannot do it says so at once; nothing waits to be sent.
    bool setBreak(bool on) override
    {
        ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
        return true;
    }

    int inputs() override
    {
        static constexpr ModemLine kLines[] = {
            {TIOCM_CTS, kClearToSend}, {TIOCM_DSR, kDataSetReady}, {TIOCM_RI, kRingIndicator}, {TIOCM_CD, kCarrierDetect}};
        const int lines = CurrentTty().modemLines(fd_);
        return lines > 0 ? ActiveInputs(static_cast<unsigned long>(lines), kLines) : 0;
    }

private:
    bool setModemLine(int line, bool on)
    {
        ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
        return true;
    }

    int fd_;
    std::unique_ptr<PortLock> lock_;
    // The device's settings before this line changed them, put back at close.
    TtySettings saved_;
    std::chrono::milliseconds sendTimeout_{0};
};

} // namespace

Opened OpenDevice(int, const std::string& path)
{
    auto lock = std::make_unique<PortLock>();
    if (std::optional<Said> refusal = lock->take(path))
        return *refusal;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenFailure(errno, path);
    TtySettings saved{};
    if (!CurrentTty().getSettings(fd, &saved)) {
        const int code = errno;
        ::close(fd);
        return code == EIO ? OpenFailure(code, path) : Said{Reason::NotASerialPort, {SystemError(code)}};
    }
    // What waited in the driver before the open came at settings nobody
    // chose now (or from a chip restarting on DTR): it is dropped, as on Windows.
    ::ioctl(fd, TCFLSH, TCIFLUSH);
    return std::make_unique<Device>(fd, std::move(lock), saved);
}
