// picaxe-board: plays a PICAXE with a CD4094 at the far end of a serial line,
// on a pseudo-terminal that the terminal opens as its port.
//
//   picaxe-board [--path-file FILE]
//
// Prints the device to open (and writes it to FILE when asked), then for each
// byte that arrives latches it, shows the lamps Q1 to Q8 and answers with a
// line such as "44 = 00101100". Runs until stopped.
#include "board.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype pathFileAt = arguments.indexOf(QStringLiteral("--path-file"));

    termios raw{};
    cfmakeraw(&raw);
    int board = -1;
    int device = -1;
    char name[256] = {};
    if (::openpty(&board, &device, name, &raw, nullptr) != 0) {
        std::fprintf(stderr, "picaxe-board: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // Holding the device end open keeps the line up while the terminal
    // closes and opens its port again.
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);

    std::printf("picaxe-board: a PICAXE with a CD4094 is on %s\n", name);
    std::printf("Open it in the terminal as COM1 with RS232_COM1=%s\n", name);
    std::fflush(stdout);
    if (pathFileAt >= 0 && pathFileAt + 1 < arguments.size()) {
        QSaveFile pathFile(arguments.at(pathFileAt + 1));
        if (!pathFile.open(QIODevice::WriteOnly) || pathFile.write(name) < 0 || !pathFile.commit()) {
            std::fprintf(stderr, "picaxe-board: cannot write %s\n", qPrintable(pathFile.fileName()));
            return 1;
        }
    }

    Cd4094 chip;
    QSocketNotifier arrivals(board, QSocketNotifier::Read);
    QObject::connect(&arrivals, &QSocketNotifier::activated, [&] {
        unsigned char bytes[4096];
        const ssize_t count = ::read(board, bytes, sizeof bytes);
        for (ssize_t i = 0; i < count; ++i) {
            Latch(chip, bytes[i]);
            std::printf("%3u  %s\n", bytes[i], Lamps(chip).c_str());
            WriteAll(board, Reply(bytes[i], chip));
        }
        std::fflush(stdout);
    });
    const int status = application.exec();
    ::close(device);
    ::close(board);
    return status;
}
