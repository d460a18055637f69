// SPDX-License-Identifier: MIT
// The real terminal program in a real X server, as a user runs it: what it
// costs in processor time (its own and the X server's), how often its main
// thread wakes, and how much memory it holds. A pseudo-terminal stands in
// for the cable; xdotool clicks "Otevřít COM".
//
//   bench_x11 SCENARIO[,SCENARIO ...] [TERMINAL ...]
//
// Each terminal program given (by default the picaxe-terminal beside this
// program, with its own RS232 library) runs each scenario in turn in a fresh
// Xvfb, so that two builds, or two scenarios, compare side by side in one
// run. A scenario with -rfc2217 after its name reaches the cable over the
// network instead: ser2net serves the pseudo-terminal on 127.0.0.1, and the
// terminal's COM1 is its address. Scenarios:
//
//   idle            the port open, nothing arriving
//   paced           80-character lines, CR LF, at 115200 baud (11,520 B/s)
//                   in pieces every millisecond, as a USB adapter delivers
//   long-line       one 10 MB line (LF only) first, then the paced lines
//   full-box        10 MB of 80-character lines first, then the paced lines
//   unread          the port is left open but unread (a later open of
//                   COM2 fails); 50 MB is offered to it
#include "pseudo_terminal.h"
#include "ser2net.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct Sample {
    double processorSeconds = 0;
    long long wakeUps = 0;
    double residentMegabytes = 0;
};

QByteArray ReadProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long long StatusField(const QByteArray& status, const char* name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

Sample Measure(qint64 pid)
{
    Sample sample;
    const QByteArray stat = ReadProc(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 13)
        sample.processorSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    // The main thread's own count: it is the one the window runs on.
    sample.wakeUps = StatusField(ReadProc(QStringLiteral("/proc/%1/task/%1/status").arg(pid)), "voluntary_ctxt_switches:");
    sample.residentMegabytes = double(StatusField(ReadProc(QStringLiteral("/proc/%1/status").arg(pid)), "VmRSS:")) / 1024.0;
    return sample;
}

bool Run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// Whether the process has the device open.
bool HoldsOpen(qint64 pid, const QString& device)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == device)
            return true;
    return false;
}

std::vector<unsigned char> Lines(std::size_t size, const char* end)
{
    std::vector<unsigned char> bytes;
    for (int line = 0; bytes.size() < size; ++line) {
        const std::string text = std::string(78 - std::strlen(end) + 2, char('a' + line % 26)) + end;
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(size);
    return bytes;
}

// Writes the bytes in pieces, one piece every millisecond, at bytesPerSecond.
void Paced(const PseudoTerminal& cable, const std::vector<unsigned char>& bytes, double bytesPerSecond)
{
    const auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    for (int piece = 1; sent < bytes.size(); ++piece) {
        const std::size_t due = std::min(bytes.size(), std::size_t(bytesPerSecond * piece / 1000.0));
        if (due > sent)
            cable.write(std::vector<unsigned char>(bytes.begin() + long(sent), bytes.begin() + long(due)));
        sent = due;
        std::this_thread::sleep_until(start + piece * 1ms);
    }
}

void Settle(qint64 pid)
{
    // Until the program's processor time stops growing: all is taken in.
    double last = -1;
    for (int i = 0; i < 600; ++i) {
        std::this_thread::sleep_for(500ms);
        const double now = Measure(pid).processorSeconds;
        if (now - last < 0.02)
            return;
        last = now;
    }
}

void Report(const char* what, const Sample& before, const Sample& after, const Sample& serverBefore,
            const Sample& serverAfter, double seconds, double bytes)
{
    std::printf("  %-26s %6.2f us/byte  X server %5.2f us/byte  main thread wakes %6.0f /s  rss %6.1f -> %6.1f MB\n",
                what, (after.processorSeconds - before.processorSeconds) * 1e6 / bytes,
                (serverAfter.processorSeconds - serverBefore.processorSeconds) * 1e6 / bytes,
                double(after.wakeUps - before.wakeUps) / seconds, before.residentMegabytes, after.residentMegabytes);
    std::fflush(stdout);
}

int Scenario(const QString& named, const QString& terminal)
{
    const QString networkSuffix = QStringLiteral("-rfc2217");
    const bool overNetwork = named.endsWith(networkSuffix);
    const QString scenario = overNetwork ? named.chopped(networkSuffix.size()) : named;
    const QString display = QStringLiteral(":97");
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted())
        return std::fprintf(stderr, "Xvfb did not start\n"), 2;
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X97")); ++i)
        std::this_thread::sleep_for(50ms);

    PseudoTerminal cable;
    Ser2net network(cable.device(), FreeTcpPort());
    if (overNetwork && !network.start())
        return std::fprintf(stderr, "ser2net did not start\n"), 2;
    // Who holds the cable once the port is open: the terminal, or ser2net for it.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("RS232_COM1"),
                       QString::fromStdString(overNetwork ? network.address() : cable.device()));
    environment.insert(QStringLiteral("RS232_COM2"), QStringLiteral("/dev/no-such-serial-device"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(terminal, {});
    const qint64 pid = program.processId();
    qputenv("DISPLAY", display.toLatin1());

    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(20000);
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n')).first();
    const auto click = [&](int x, int y) {
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    };
    // Otevřít COM: Frame1 is at (8, 0), the button at (16, 184) in it, 73 by 25.
    click(60, 196);
    const qint64 holder = overNetwork ? network.pid() : pid;
    for (int i = 0; i < 100 && !HoldsOpen(holder, QString::fromStdString(cable.device())); ++i)
        std::this_thread::sleep_for(50ms);
    if (!HoldsOpen(holder, QString::fromStdString(cable.device()))) {
        std::fprintf(stderr, "the terminal did not open the port\n");
        return 2;
    }
    std::this_thread::sleep_for(1s);

    const auto paced = [&](const char* what) {
        const std::vector<unsigned char> stream = Lines(11520 * 20, "\r\n");
        const Sample before = Measure(pid);
        const Sample serverBefore = Measure(server.processId());
        const Sample networkBefore = overNetwork ? Measure(network.pid()) : Sample{};
        const auto start = std::chrono::steady_clock::now();
        Paced(cable, stream, 11520);
        std::this_thread::sleep_for(200ms);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report(what, before, Measure(pid), serverBefore, Measure(server.processId()), seconds, double(stream.size()));
        if (overNetwork)
            std::printf("  %-26s %6.2f us/byte in ser2net\n", "",
                        (Measure(network.pid()).processorSeconds - networkBefore.processorSeconds) * 1e6 / double(stream.size()));
    };

    std::printf("%s: %s\n", qPrintable(named), qPrintable(terminal));
    if (scenario == QLatin1String("idle")) {
        const Sample before = Measure(pid);
        const Sample serverBefore = Measure(server.processId());
        std::this_thread::sleep_for(10s);
        const Sample after = Measure(pid);
        std::printf("  open and idle for 10 s: processor %.3f %% of a core, X server %.3f %%, main thread wakes %.1f /s\n",
                    (after.processorSeconds - before.processorSeconds) * 10,
                    (Measure(server.processId()).processorSeconds - serverBefore.processorSeconds) * 10,
                    double(after.wakeUps - before.wakeUps) / 10);
    } else if (scenario == QLatin1String("paced")) {
        paced("paced lines, empty box");
    } else if (scenario == QLatin1String("long-line") || scenario == QLatin1String("full-box")) {
        const bool oneLine = scenario == QLatin1String("long-line");
        const Sample before = Measure(pid);
        const std::vector<unsigned char> fill = Lines(10 * (1 << 20), oneLine ? "\n" : "\r\n");
        cable.write(fill);
        Settle(pid);
        const Sample after = Measure(pid);
        // A line feed adds nothing to the box.
        const double characters = double(fill.size()) * 79.0 / 80.0;
        std::printf("  %s taken in: %.2f s of processor, rss %.1f -> %.1f MB (%.2f bytes a character)\n",
                    oneLine ? "one 10 MB line" : "10 MB of 80-character lines",
                    after.processorSeconds - before.processorSeconds, before.residentMegabytes, after.residentMegabytes,
                    (after.residentMegabytes - before.residentMegabytes) * 1048576.0 / characters);
        paced("paced lines after it");
    } else if (scenario == QLatin1String("unread")) {
        // COM2 in the port list, then Otevřít COM: that open fails, and COM1
        // stays open with nobody reading it.
        click(46, 35);
        Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("2")});
        click(60, 196);
        std::this_thread::sleep_for(1s);
        cable.setNonBlocking();
        const Sample before = Measure(pid);
        std::size_t taken = 0;
        const std::vector<unsigned char> piece(64 * 1024, 'u');
        for (std::size_t offered = 0; offered < 50u * (1 << 20); offered += piece.size()) {
            taken += cable.offer(piece);
            std::this_thread::sleep_for(5ms);
        }
        const Sample after = Measure(pid);
        std::printf("  50 MB offered to an unread port: %zu bytes taken in by the system, rss %.1f -> %.1f MB, "
                    "main thread woke %lld times\n",
                    taken, before.residentMegabytes, after.residentMegabytes, after.wakeUps - before.wakeUps);
    }

    program.terminate();
    program.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_x11 idle|paced|long-line|full-box|unread[-rfc2217][,...] [TERMINAL ...]\n");
        return 2;
    }
    QStringList terminals = arguments.mid(1);
    if (terminals.isEmpty())
        terminals << QCoreApplication::applicationDirPath() + QStringLiteral("/picaxe-terminal");
    int failures = 0;
    for (const QString& scenario : arguments.first().split(QLatin1Char(',')))
        for (const QString& terminal : terminals)
            failures += Scenario(scenario, terminal);
    return failures;
}
