// SPDX-License-Identifier: MIT
// picaxe-board: plays a PICAXE with a CD4094 at the far end of a serial line,
// on a pseudo-terminal that the terminal opens as its port, or as an RFC 2217
// server on 127.0.0.1 that it opens over the network.
//
//   picaxe-board [--path-file FILE] [--baud RATE] [--frame 8N1] [--rfc2217 PORT]
//                [--terminal [PROGRAM]] [--no-window]
//
// Prints the device or address to open (and writes it to FILE when asked),
// then for each byte that arrives latches it, shows the outputs Q1 to Q8 and
// answers with a line such as "44 = 00101100". With a display it shows them
// in a window of its own; with --no-window, or without a display, as lamps on
// its console. With --baud it listens at that rate only, and with --frame
// (data bits 5 to 8, parity N, O, E, M or S, stop bits 1, 1.5 or 2) in that
// frame only, and a byte that the terminal sends otherwise arrives garbled,
// as on a real board; without them it takes the terminal's. --rfc2217 serves
// on that port of 127.0.0.1 (0: a free one). --terminal serves RFC 2217 and
// starts the terminal (PROGRAM, or picaxe-terminal beside this program) with
// its COM1 there; closing either window ends both. Runs until stopped, or
// until its window is closed.
#include "board_line.h"
#include "board_window.h"
#include "board_words.h"
#include "form1_size.h"
#include "languages.h"
#include "session.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The context of these words for translators.
class BoardConsole {
    Q_DECLARE_TR_FUNCTIONS(BoardConsole)
};

class ConsoleView : public BoardSession::View {
public:
    void latched(std::uint8_t byte, const Cd4094& chip, const std::string&) override
    {
        std::printf("%3u  %s\n", byte, Lamps(chip).c_str());
        std::fflush(stdout);
    }
    void settingsDiffer(const LineSetup& terminal, const LineSetup& board) override
    {
        say(SettingsDifferInWords(terminal, board));
    }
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

// Windows always has one; elsewhere a console may be all there is.
bool HasDisplay()
{
#ifdef Q_OS_WIN
    return true;
#else
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#endif
}

// The value after an option, or empty.
QString Option(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

int Refuse(const QString& words)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(words));
    return 2;
}

// The board's window at the screen's top left; the terminal's past it, a gap
// apart, or on a screen too narrow for both at the screen's right edge,
// below the board's lamps.
constexpr QPoint kBoardPlace{20, 40};
constexpr QSize kTerminalFrame{Pixels(kClientWidth), Pixels(kClientHeight)};
constexpr int kGap = 12;
constexpr int kLampsBottom = 100;

QPoint TerminalPlace(const QRect& boardFrame, const QRect& screen)
{
    const int besides = boardFrame.right() + 1 + kGap;
    if (besides + kTerminalFrame.width() <= screen.right() + 1)
        return {besides, boardFrame.top()};
    return {std::max(screen.left(), screen.right() + 1 - kTerminalFrame.width()),
            std::max(boardFrame.top() + kLampsBottom, screen.bottom() + 1 - kTerminalFrame.height())};
}

// The terminal, started with its COM1 at the board; its end ends the board,
// and the board's end closes it.
void StartTerminal(QProcess& terminal, const QString& program, const QString& address, const QPoint& place)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RS232_COM1"), address);
    terminal.setProcessEnvironment(environment);
    terminal.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&terminal, &QProcess::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    QObject::connect(&terminal, &QProcess::errorOccurred, [&terminal, program](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Refuse(BoardConsole::tr("picaxe-board: cannot start %1: %2").arg(program, terminal.errorString()));
            QCoreApplication::exit(1);
        }
    });
    terminal.start(program, {QStringLiteral("-qwindowgeometry"), QStringLiteral("+%1+%2").arg(place.x()).arg(place.y())});
}

void EndTerminal(QProcess& terminal)
{
    if (terminal.state() == QProcess::NotRunning)
        return;
    terminal.disconnect();
    terminal.terminate();
    if (!terminal.waitForFinished(3000))
        terminal.kill();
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
        if (baud.toInt() <= 0)
            return Refuse(BoardConsole::tr("picaxe-board: --baud needs a rate above 0, not %1").arg(baud));
        listenBaud = baud.toInt();
    }
    std::optional<Frame> listenFrame;
    if (const QString frame = Option(arguments, QStringLiteral("--frame")); !frame.isEmpty()) {
        listenFrame = FrameFromText(frame.toStdString());
        if (!listenFrame)
            return Refuse(BoardConsole::tr("picaxe-board: --frame needs data bits 5 to 8, a parity N, O, E, M or S "
                                           "and stop bits 1, 1.5 or 2, such as 8N1, not %1").arg(frame));
    }
    const qsizetype terminalAt = arguments.indexOf(QStringLiteral("--terminal"));
    QString terminalProgram;
    if (terminalAt >= 0) {
        const QString next = arguments.value(terminalAt + 1);
        terminalProgram = !next.isEmpty() && !next.startsWith(QLatin1Char('-'))
            ? next
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picaxe-terminal"));
    }
    const QString networkPort = Option(arguments, QStringLiteral("--rfc2217"));
    bool portFine = true;
    const uint port = networkPort.toUInt(&portFine);
    if (!networkPort.isEmpty() && (!portFine || port > 65535))
        return Refuse(BoardConsole::tr("picaxe-board: --rfc2217 needs a port 0 to 65535, not %1").arg(networkPort));

    // Nothing arrives before the event loop runs, by when the session is there.
    std::unique_ptr<BoardSession> session;
    const Arrivals arrivals = [&session](const unsigned char* bytes, std::size_t count, int terminalBaud,
                                         const Frame& shape) {
        return session->arrived(bytes, count, terminalBaud, shape);
    };
    const ServedLine served = networkPort.isEmpty() && terminalAt < 0
        ? ServePseudoTerminal(arrivals)
        : ServeRfc2217(static_cast<quint16>(port), listenBaud.value_or(9600), arrivals);
    if (!served.line) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(served.error));
        return 1;
    }

    std::printf("%s\n", qUtf8Printable(BoardConsole::tr("picaxe-board: a PICAXE with a CD4094 is on %1").arg(served.address)));
    std::printf("%s\n", qUtf8Printable(BoardConsole::tr("Open it in the terminal as COM1 with RS232_COM1=%1").arg(served.address)));
    if (listenBaud)
        std::printf("%s\n", qUtf8Printable(BoardConsole::tr("It listens at %1 baud only.").arg(*listenBaud)));
    if (listenFrame)
        std::printf("%s\n", qUtf8Printable(BoardConsole::tr("It listens in the frame %1 only.").arg(FrameInWords(*listenFrame))));
    std::fflush(stdout);
    if (!pathFile.isEmpty()) {
        QSaveFile file(pathFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(served.address.toUtf8()) < 0 || !file.commit()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(BoardConsole::tr("picaxe-board: cannot write %1").arg(pathFile)));
            return 1;
        }
    }

    ConsoleView console;
    std::unique_ptr<BoardWindow> window;
    if (windowed)
        window = std::make_unique<BoardWindow>(served.address);
    session = std::make_unique<BoardSession>(listenBaud, window ? static_cast<BoardSession::View&>(*window) : console,
                                             listenFrame);
    QProcess terminal;
    if (window) {
        if (listenBaud)
            window->note(ListeningInWords(*listenBaud));
        if (terminalAt >= 0)
            window->move(kBoardPlace);
        window->show();
    }
    if (terminalAt >= 0) {
        QPoint place = kBoardPlace;
        if (window) {
            QCoreApplication::processEvents();
            place = TerminalPlace(window->frameGeometry(), window->screen()->availableGeometry());
        }
        StartTerminal(terminal, terminalProgram, served.address, place);
    }
    const int status = QCoreApplication::exec();
    EndTerminal(terminal);
    return status;
}
