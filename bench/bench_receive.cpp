// SPDX-License-Identifier: MIT
// What the receive tick costs per byte, with the receive box already holding
// nothing, 1 MB or 10 MB of 80-character lines, or one line of 100 KB or
// 10 MB with no break; paced as a 115200 baud line delivers (1152 bytes a tick, 100 ms
// apart) and unpaced (256 KB a tick). Next to it, for scale, the same bytes
// added by setting the box's whole text again per character, at small sizes.
#include "Form1.h"
#include "fake_rs232_control.h"
#include "bench_application.h"
#include "text_view.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

enum Fill { kEmpty, kOneMegabyte, kTenMegabytes, kOneLongLine, kOneHugeLine };

const char* const kFillNames[] = {"empty", "1MB_of_lines", "10MB_of_lines", "100KB_one_line", "10MB_one_line"};

QString Filling(int fill)
{
    const QString line = QString(78, QLatin1Char('x')) + QLatin1Char('\n');
    switch (fill) {
    case kOneMegabyte:
        return line.repeated((1 << 20) / 80);
    case kTenMegabytes:
        return line.repeated(10 * (1 << 20) / 80);
    case kOneLongLine:
        return QString(100 * 1024, QLatin1Char('y'));
    case kOneHugeLine:
        return QString(10 * (1 << 20), QLatin1Char('y'));
    default:
        return {};
    }
}

// 80-character lines as a device sends them, ended with CR LF.
std::string Stream(std::size_t bytes)
{
    std::string stream;
    while (stream.size() < bytes)
        stream += std::string(78, 'a' + char(stream.size() / 80 % 26)) + "\r\n";
    stream.resize(bytes);
    return stream;
}

struct Window {
    Form1 form;
    TextView* text4;
    QTimer* timer;

    explicit Window(int fill)
    {
        form.show();
        QApplication::processEvents();
        text4 = form.findChild<TextView*>(QStringLiteral("Text4"));
        timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
        form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        FakeRs232::Record(false);
        text4->setText(Filling(fill));
        QApplication::processEvents();
    }

    // One tick and the paint that the event loop does after it.
    void tick()
    {
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
        QApplication::processEvents();
    }
};

void SetCounters(benchmark::State& state, std::size_t bytesPerIteration)
{
    const auto bytes = static_cast<double>(state.iterations() * bytesPerIteration);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["per_byte"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TickPaced(benchmark::State& state)
{
    Window window(static_cast<int>(state.range(0)));
    state.SetLabel(kFillNames[state.range(0)]);
    const std::string stream = Stream(1152);
    for (auto _ : state) {
        state.PauseTiming();
        FakeRs232::QueueBytes(stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
        window.tick();
    }
    SetCounters(state, stream.size());
}

void TickUnpaced(benchmark::State& state)
{
    Window window(static_cast<int>(state.range(0)));
    state.SetLabel(kFillNames[state.range(0)]);
    const std::string stream = Stream(256 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        FakeRs232::QueueBytes(stream);
        state.ResumeTiming();
        window.tick();
    }
    SetCounters(state, stream.size());
}

// The box's whole text read and set again for every character.
void ResetWholeTextPerCharacter(benchmark::State& state)
{
    Window window(kEmpty);
    const int size = static_cast<int>(state.range(0));
    state.SetLabel(std::to_string(size / 1024) + "KB_in_the_box");
    const std::string stream = Stream(200);
    for (auto _ : state) {
        state.PauseTiming();
        window.text4->setText(QString(size, QLatin1Char('z')));
        state.ResumeTiming();
        for (const char byte : stream) {
            if (byte == '\n')
                continue;
            const QString added = byte == '\r' ? QStringLiteral("\r\n") : QString(QLatin1Char(byte));
            window.text4->setText(window.text4->text() + added);
        }
    }
    SetCounters(state, stream.size());
}

BENCHMARK(TickPaced)->DenseRange(kEmpty, kOneHugeLine)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickUnpaced)->DenseRange(kEmpty, kOneHugeLine)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(ResetWholeTextPerCharacter)->Arg(0)->Arg(10 * 1024)->Arg(100 * 1024)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
