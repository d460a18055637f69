// SPDX-License-Identifier: MIT
// picaxe-board: plays a PICAXE with a CD4094 at the far end of a serial line,
// on a pseudo-terminal that the terminal opens as its port.
//
//   picaxe-board [--path-file FILE] [--baud RATE] [--no-window]
//
// Prints the device to open (and writes it to FILE when asked), then for each
// byte that arrives latches it, shows the outputs Q1 to Q8 and answers with a
// line such as "44 = 00101100". With a display it shows them in a window of
// its own; with --no-window, or without a display, as lamps on its console.
// With --baud it listens at that rate only, and a byte that the terminal
// sends at another arrives garbled, as on a real board. Runs until stopped,
// or until its window is closed.
#include "board_window.h"
#include "board_words.h"
#include "languages.h"
#include "line_speed.h"
#include "session.h"

#include <QApplication>
#include <QSaveFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The context of these words for translators.
class BoardConsole {
    Q_DECLARE_TR_FUNCTIONS(BoardConsole)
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

class ConsoleView : public BoardSession::View {
public:
    void latched(std::uint8_t byte, const Cd4094& chip, const std::string&) override
    {
        std::printf("%3u  %s\n", byte, Lamps(chip).c_str());
        std::fflush(stdout);
    }
    void settingsDiffer(int terminalBaud, int boardBaud) override { say(SettingsDifferInWords(terminalBaud, boardBaud)); }
    void garbled() override { say(GarbledInWords()); }
    void say(const QString& line)
    {
        std::printf("%s\n", qUtf8Printable(line));
        std::fflush(stdout);
    }
    void arrived(const Arrival& arrival) override
    {
        std::printf("     %s\n     %s\n", qUtf8Printable(BoardConsole::tr("on the wire: %1").arg(WireInWords(arrival))),
                    qUtf8Printable(BoardConsole::tr("in the register: %1").arg(RegisterInWords(arrival))));
        std::fflush(stdout);
    }
};

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// The value after an option, or empty.
QString Option(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    bool windowed = HasDisplay();
    for (int i = 1; i < argc; ++i)
        windowed = windowed && std::strcmp(argv[i], "--no-window") != 0;
    std::unique_ptr<QCoreApplication> application(windowed ? new QApplication(argc, argv)
                                                            : new QCoreApplication(argc, argv));
    InstallTranslations(*application, QStringLiteral("picaxe-board"));
    const QStringList arguments = QCoreApplication::arguments();
    const QString pathFile = Option(arguments, QStringLiteral("--path-file"));
    std::optional<int> listenBaud;
    if (const QString baud = Option(arguments, QStringLiteral("--baud")); !baud.isEmpty()) {
        if (baud.toInt() <= 0) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(BoardConsole::tr("picaxe-board: --baud needs a rate above 0, not %1").arg(baud)));
            return 2;
        }
        listenBaud = baud.toInt();
    }

    termios raw{};
    cfmakeraw(&raw);
    int board = -1;
    int device = -1;
    char name[256] = {};
    if (::openpty(&board, &device, name, &raw, nullptr) != 0) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(BoardConsole::tr("picaxe-board: cannot make a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
        return 1;
    }
    // Holding the device end open keeps the line up while the terminal
    // closes and opens its port again.
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);

    std::printf("%s\n", qUtf8Printable(BoardConsole::tr("picaxe-board: a PICAXE with a CD4094 is on %1").arg(QString::fromLocal8Bit(name))));
    std::printf("%s\n", qUtf8Printable(BoardConsole::tr("Open it in the terminal as COM1 with RS232_COM1=%1").arg(QString::fromLocal8Bit(name))));
    if (listenBaud)
        std::printf("%s\n", qUtf8Printable(BoardConsole::tr("It listens at %1 baud only.").arg(*listenBaud)));
    std::fflush(stdout);
    if (!pathFile.isEmpty()) {
        QSaveFile file(pathFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(name) < 0 || !file.commit()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(BoardConsole::tr("picaxe-board: cannot write %1").arg(pathFile)));
            return 1;
        }
    }

    ConsoleView console;
    std::unique_ptr<BoardWindow> window;
    if (windowed) {
        window = std::make_unique<BoardWindow>(QString::fromLocal8Bit(name));
        if (listenBaud)
            window->note(ListeningInWords(*listenBaud));
        window->show();
    }
    BoardSession session(listenBaud, window ? static_cast<BoardSession::View&>(*window) : console);
    QSocketNotifier arrivals(board, QSocketNotifier::Read);
    QObject::connect(&arrivals, &QSocketNotifier::activated, [&] {
        unsigned char bytes[4096];
        const ssize_t count = ::read(board, bytes, sizeof bytes);
        if (count > 0)
            WriteAll(board, session.arrived(bytes, std::size_t(count), TerminalBaud(board), TerminalFrame(board)));
    });
    const int status = QCoreApplication::exec();
    ::close(device);
    ::close(board);
    return status;
}
