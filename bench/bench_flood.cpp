// SPDX-License-Identifier: MIT
// Endurance figures of the whole terminal: a pseudo-terminal's far end feeds
// the running window through the real RS232 library.
//
//   bench_flood                 every scenario, each in a process of its own
//   bench_flood SCENARIO        one of: flood, flood-10m, paced, longline-100k, longline-1m,
//                               longline-paced, idle
//
// Printed per scenario: seconds until the last byte is shown, bytes per
// second, the window thread's processor time, peak memory, whether the
// receive box holds exactly the expected text, and how long a click on a
// clear button waited while bytes poured in.
#include "Form1.h"
#include "pseudo_terminal.h"
#include "bench_application.h"
#include "terminal_rules.h"
#include "text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A megabyte as devices send it: lines ended with CR LF, bare CR and bare
// LF, Windows-1250 letters and bytes above 0x7F, NULs.
std::vector<unsigned char> MixedStream(std::size_t size)
{
    std::mt19937 random(1250);
    std::vector<unsigned char> bytes;
    int line = 0;
    while (bytes.size() < size) {
        const std::string text = "line " + std::to_string(line++) + " value " + std::to_string(random() % 256);
        bytes.insert(bytes.end(), text.begin(), text.end());
        switch (random() % 5) {
        case 0:
            bytes.push_back(0);
            break;
        case 1:
            for (int i = 0; i < 8; ++i)
                bytes.push_back(static_cast<unsigned char>(0x80 + random() % 0x80));
            break;
        default:
            break;
        }
        static const char* const kEnds[] = {"\r\n", "\r\n", "\r", "\n"};
        const std::string end = kEnds[random() % 4];
        bytes.insert(bytes.end(), end.begin(), end.end());
    }
    bytes.resize(size);
    return bytes;
}

// Lines a device ends with LF alone: in the box they all run into one.
std::vector<unsigned char> LineFeedStream(std::size_t size)
{
    std::vector<unsigned char> bytes;
    for (int value = 0; bytes.size() < size; ++value) {
        const std::string text = std::to_string(value % 256) + " = reading\n";
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(size);
    return bytes;
}

QString Expected(const std::vector<unsigned char>& bytes)
{
    QString text;
    for (const unsigned char byte : bytes) {
        const auto character = ReceivedCharacter(byte);
        if (character == u'\n')
            text += QLatin1String("\r\n");
        else if (character)
            text += QChar(*character);
    }
    return text;
}

struct Window {
    Form1 form;
    TextView* text4 = nullptr;
    QPushButton* command2 = nullptr;

    Window()
    {
        form.show();
        text4 = form.findChild<TextView*>(QStringLiteral("Text4"));
        command2 = form.findChild<QPushButton*>(QStringLiteral("Command2"));
        form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    }
};

// Feeds the stream into the window and reports. bytesPerSecond 0 is unpaced.
int Feed(const char* name, const std::vector<unsigned char>& stream, double bytesPerSecond)
{
    PseudoTerminal cable;
    cable.becomePort(1);
    Window window;
    const QString expected = Expected(stream);
    std::size_t shownCharacters = 0;
    for (const unsigned char byte : stream)
        shownCharacters += byte == 10 ? 0 : 1;

    std::vector<double> waits;
    QElapsedTimer clickPosted;
    QObject::connect(window.command2, &QPushButton::clicked, [&] { waits.push_back(double(clickPosted.nsecsElapsed()) / 1e6); });
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        const QPointF middle = QPointF(window.command2->rect().center());
        QCoreApplication::postEvent(window.command2, new QMouseEvent(QEvent::MouseButtonPress, middle, window.command2->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(window.command2, new QMouseEvent(QEvent::MouseButtonRelease, middle, window.command2->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        clickPosted.start();
    });
    clicker.start(250);

    QElapsedTimer clock;
    const double processorAtStart = ThreadSeconds();
    clock.start();
    std::thread far([&] {
        const std::size_t chunk = bytesPerSecond > 0 ? std::size_t(bytesPerSecond / 100) : 65536;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            cable.write(std::vector<unsigned char>(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + chunk))));
            if (bytesPerSecond > 0)
                std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
        }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (std::size_t(window.text4->length()) >= shownCharacters || clock.elapsed() > 600000)
            QCoreApplication::exit(0);
    });
    watch.start(5);
    QCoreApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double processor = ThreadSeconds() - processorAtStart;
    far.join();
    clicker.stop();

    const bool exact = window.text4->text() == expected;

    // How the box answers once it holds it all: a repaint, and Ctrl+End,
    // which moves the caret to the end and scrolls there.
    QElapsedTimer answer;
    answer.start();
    window.text4->viewport()->repaint();
    const double repaintMs = double(answer.nsecsElapsed()) / 1e6;
    answer.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(window.text4, &end);
    window.text4->viewport()->repaint();
    const double endMs = double(answer.nsecsElapsed()) / 1e6;

    std::sort(waits.begin(), waits.end());
    std::printf("%-14s %8.0f KB  %7.2f s  %9.0f KB/s  window cpu %6.2f s (%5.2f us/byte)  peak %6.1f MB  rss %6.1f MB  "
                "text %s  click wait median %5.1f ms max %6.1f ms (%zu clicks)  then repaint %.1f ms, ctrl+end %.1f ms\n",
                name, double(stream.size()) / 1024, seconds, double(stream.size()) / 1024 / seconds, processor,
                processor * 1e6 / double(stream.size()), PeakMegabytes(), ResidentMegabytes(), exact ? "exact" : "DIFFERS",
                waits.empty() ? 0.0 : waits[waits.size() / 2], waits.empty() ? 0.0 : waits.back(), waits.size(), repaintMs, endMs);
    return exact ? 0 : 1;
}

int Idle()
{
    PseudoTerminal cable;
    cable.becomePort(1);
    Window window;
    const int seconds = qEnvironmentVariableIntValue("PICAXE_IDLE_SECONDS") > 0 ? qEnvironmentVariableIntValue("PICAXE_IDLE_SECONDS") : 30;
    // The first second shows and paints the window; the count starts after it.
    double processorAtStart = 0;
    QTimer::singleShot(1000, [&] {
        processorAtStart = ProcessSeconds();
        QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    });
    QCoreApplication::exec();
    const double processor = ProcessSeconds() - processorAtStart;

    // An hour of polling in a shortened run: the ticks of a minute, then of
    // an hour, delivered at once, with the heap in use after each.
    auto* timer = window.form.findChild<QTimer*>(QStringLiteral("Timer1"));
    const auto ticks = [timer](int count) {
        for (int i = 0; i < count; ++i) {
            QTimerEvent event(timer->timerId());
            QCoreApplication::sendEvent(timer, &event);
        }
        QCoreApplication::processEvents();
        return double(mallinfo2().uordblks) / 1024.0;
    };
    const double afterMinute = ticks(600);
    const double afterHour = ticks(36000 - 600);
    std::printf("%-14s %d s open and idle: processor %.3f s = %.3f %% of a core; heap after a minute of ticks %.1f KB, "
                "after an hour %.1f KB (growth %.1f KB); rss %.1f MB\n",
                "idle", seconds, processor, processor * 100 / seconds, afterMinute, afterHour, afterHour - afterMinute,
                ResidentMegabytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = BenchmarkApplication(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (scenario == QLatin1String("flood"))
        return Feed("flood", MixedStream(1 << 20), 0);
    if (scenario == QLatin1String("flood-10m"))
        return Feed("flood-10MB", MixedStream(10 << 20), 0);
    if (scenario == QLatin1String("paced"))
        return Feed("paced-300KB/s", MixedStream(1 << 20), 300 * 1024);
    if (scenario == QLatin1String("longline-100k"))
        return Feed("longline-100KB", LineFeedStream(100 * 1024), 0);
    if (scenario == QLatin1String("longline-1m"))
        return Feed("longline-1MB", LineFeedStream(1 << 20), 0);
    if (scenario == QLatin1String("longline-paced"))
        return Feed("longline-paced", LineFeedStream(1 << 20), 300 * 1024);
    if (scenario == QLatin1String("idle"))
        return Idle();

    int failures = 0;
    for (const char* each : {"flood", "flood-10m", "paced", "longline-100k", "longline-1m", "longline-paced", "idle"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(each)});
        run.waitForFinished(-1);
        failures += run.exitCode() != 0;
    }
    return failures;
}
