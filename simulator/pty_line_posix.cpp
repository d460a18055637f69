// SPDX-License-Identifier: MIT
// The board on a pseudo-terminal: the terminal opens the device end as its
// port, and the board reads the rate and frame it set from its own end.
#include "board_line.h"

#include "tty_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

class BoardLine {
    Q_DECLARE_TR_FUNCTIONS(BoardLine)
};

void WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR && errno != EAGAIN)
            return;
    }
}

class PtyLine : public QObject {
public:
    PtyLine(int board, int device, Arrivals arrivals)
        : board_(board), device_(device), arrivals_(std::move(arrivals)), notifier_(board, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            unsigned char bytes[4096];
            const ssize_t count = ::read(board_, bytes, sizeof bytes);
            if (count > 0) {
                const TtyLine terminal = ReadTtyLine(board_);
                WriteAll(board_, arrivals_(bytes, std::size_t(count), terminal.baudRate, terminal.shape));
            }
        });
    }
    ~PtyLine() override
    {
        ::close(device_);
        ::close(board_);
    }

private:
    int board_;
    int device_;
    Arrivals arrivals_;
    QSocketNotifier notifier_;
};

} // namespace

ServedLine ServePseudoTerminal(Arrivals arrivals)
{
    termios raw{};
    cfmakeraw(&raw);
    int board = -1;
    int device = -1;
    char name[256] = {};
    if (::openpty(&board, &device, name, &raw, nullptr) != 0)
        return {nullptr, {},
                BoardLine::tr("picaxe-board: cannot make a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    // Holding the device end open keeps the line up while the terminal
    // closes and opens its port again.
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);
    return {std::make_unique<PtyLine>(board, device, std::move(arrivals)), QString::fromLocal8Bit(name), {}};
}
