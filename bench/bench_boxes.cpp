// SPDX-License-Identifier: MIT
// What the two text boxes of the real window cost a user when they hold a
// lot: with one 10 MB line in the receive box, a paint, a sideways scroll
// step at the line's far end, and a click on "Smazat zápis"; with one line of
// digits without spaces in the send box, 1 MB or 10 MB, a key and a paste,
// each until it is on the screen, and for comparison a key in Qt's own plain
// text box wrapping anywhere. Memory per received character, for 10 MB of
// lines and for one 10 MB line arriving through the receive tick, and how far
// memory rises when the user deletes all that was received and undoes it.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; under an X server
// (QT_QPA_PLATFORM=xcb) the figures include the trip to the server.
#include "Form1.h"
#include "fake_rs232_control.h"
#include "bench_application.h"
#include "text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace {

struct Window {
    Form1 form;
    TextView* text1;
    TextView* text4;
    QTimer* timer;

    Window()
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window did not show");
        text1 = form.findChild<TextView*>(QStringLiteral("Text1"));
        text4 = form.findChild<TextView*>(QStringLiteral("Text4"));
        timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
        form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        FakeRs232::Record(false);
        QApplication::processEvents();
    }

    // One tick, and what the event loop does after it.
    void tick()
    {
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
        QApplication::processEvents();
    }
};

const QString& TenMegabyteLine()
{
    static const QString line = QStringLiteral("0123456789 = reading ").repeated(10 * (1 << 20) / 21);
    return line;
}

void PaintWithATenMegabyteLine(benchmark::State& state)
{
    Window window;
    window.text4->setText(TenMegabyteLine());
    for (auto _ : state)
        window.text4->viewport()->repaint();
}

void ScrollStepAtTheFarEndOfATenMegabyteLine(benchmark::State& state)
{
    Window window;
    window.text4->setText(TenMegabyteLine());
    QScrollBar* bar = window.text4->horizontalScrollBar();
    bar->setValue(bar->maximum());
    window.text4->viewport()->repaint();
    for (auto _ : state) {
        bar->triggerAction(bar->value() == bar->maximum() ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
        window.text4->viewport()->repaint();
    }
}

void ClickSmazatZapisWithATenMegabyteLine(benchmark::State& state)
{
    Window window;
    window.text4->setText(TenMegabyteLine());
    auto* command2 = window.form.findChild<QPushButton*>(QStringLiteral("Command2"));
    for (auto _ : state) {
        QTest::mouseClick(command2, Qt::LeftButton);
        QApplication::processEvents();
    }
}

const QString& MegabyteOfDigits()
{
    static const QString digits = QStringLiteral("7").repeated(1 << 20);
    return digits;
}

// A key at the end of one long line of digits and at its start: the rows
// are wrapped again only until they fall where they fell before.
void KeyInTheSendBoxWithALongLine(benchmark::State& state)
{
    Window window;
    window.text1->setFocus();
    window.text1->setText(MegabyteOfDigits().repeated(int(state.range(0))));
    QTest::keyClick(window.text1, state.range(1) ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    state.SetLabel(std::to_string(state.range(0)) + "MB_line_" + (state.range(1) ? "end" : "start"));
    for (auto _ : state) {
        QTest::keyClick(window.text1, Qt::Key_5);
        window.text1->viewport()->repaint();
    }
}

// The send box holding 10 MB of lines: a key, with the window's change
// handling that follows it, until it is on the screen.
void KeyInTheSendBoxHoldingTenMegabytes(benchmark::State& state)
{
    Window window;
    window.text1->setFocus();
    window.text1->setText(QStringLiteral("1234567890").repeated(8).append(QStringLiteral("\r\n")).repeated(10 * 1024 * 1024 / 82));
    QTest::keyClick(window.text1, Qt::Key_End, Qt::ControlModifier);
    for (auto _ : state) {
        QTest::keyClick(window.text1, Qt::Key_5);
        window.text1->viewport()->repaint();
    }
}

// The receive box holding 10 MB of lines, the caret in view: a caret move,
// a step of a selection, and a key, each until the event loop has painted
// what it asked to, which shows what a move repaints.
const QString& TenMegabytesOfLines()
{
    static const QString lines = QStringLiteral("1234567890").repeated(8).append(QStringLiteral("\r\n")).repeated(10 * 1024 * 1024 / 82);
    return lines;
}

void CaretStepInABoxOfLines(benchmark::State& state)
{
    Window window;
    window.text4->setFocus();
    window.text4->setText(TenMegabytesOfLines());
    QTest::keyClick(window.text4, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.text4, Qt::Key_Up);
    const Qt::KeyboardModifiers modifiers = state.range(0) ? Qt::ShiftModifier : Qt::NoModifier;
    state.SetLabel(state.range(0) ? "selecting" : "moving");
    QApplication::processEvents();
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(window.text4, right ? Qt::Key_Right : Qt::Key_Left, modifiers);
        QApplication::processEvents();
        right = !right;
    }
}

void KeyInABoxOfLinesUntilPainted(benchmark::State& state)
{
    Window window;
    window.text1->setFocus();
    window.text1->setText(TenMegabytesOfLines());
    QTest::keyClick(window.text1, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(window.text1, Qt::Key_5);
        QApplication::processEvents();
    }
}

// For comparison, the other way considered for the send box: Qt's own
// plain text box with the linear wrap mode. It lays the whole paragraph out
// again on every key.
void KeyInAPlainTextEditWrappingAnywhere(benchmark::State& state)
{
    QPlainTextEdit box;
    box.setWordWrapMode(QTextOption::WrapAnywhere);
    box.resize(97, 305);
    box.show();
    box.setPlainText(MegabyteOfDigits().left(int(state.range(0))));
    box.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    state.SetLabel(std::to_string(state.range(0) / 1024) + "KB_line");
    for (auto _ : state) {
        QTest::keyClick(&box, Qt::Key_5);
        box.viewport()->repaint();
    }
}

void PasteAMegabyteLineIntoTheSendBox(benchmark::State& state)
{
    Window window;
    window.text1->setFocus();
    QGuiApplication::clipboard()->setText(MegabyteOfDigits());
    for (auto _ : state) {
        state.PauseTiming();
        window.text1->setText(QString());
        state.ResumeTiming();
        QTest::keyClick(window.text1, Qt::Key_V, Qt::ControlModifier);
        window.text1->viewport()->repaint();
    }
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// 10 MB through the receive tick, 1152 bytes a tick as at 115200 baud; the
// heap that the box then holds, per character.
void MemoryPerReceivedCharacter(benchmark::State& state)
{
    const bool oneLine = state.range(0) == 1;
    state.SetLabel(oneLine ? "one_10MB_line" : "10MB_of_80_character_lines");
    for (auto _ : state) {
        Window window;
        const std::size_t before = HeapInUse();
        std::string tick;
        for (int i = 0; i < 1152; ++i)
            tick += oneLine ? char('a' + i % 26) : (i % 80 == 79 ? '\r' : char('a' + i % 26));
        constexpr int kTicks = 10 * (1 << 20) / 1152;
        for (int i = 0; i < kTicks; ++i) {
            FakeRs232::QueueBytes(tick);
            window.tick();
        }
        const double characters = double(window.text4->length());
        state.counters["bytes_per_character"] = double(HeapInUse() - before) / characters;
    }
}

// The resident set's peak (VmHWM, reset through clear_refs) above what it
// was, in kB.
long ResidentPeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The user's Ctrl+A, Delete and Ctrl+Z on 10 MB of received lines: how far
// the resident set rises above what it was while the box held the text.
void MemoryOfDeletingAllReceivedAndUndoing(benchmark::State& state)
{
    for (auto _ : state) {
        Window window;
        window.text4->setText(QStringLiteral("1234567890").repeated(8).append(QStringLiteral("\r\n")).repeated(10 * 1024 * 1024 / 82));
        window.text4->setFocus();
        QApplication::processEvents();
        ResetResidentPeak();
        const long held = ResidentPeakKb();
        QTest::keyClick(window.text4, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.text4, Qt::Key_Delete);
        const long deleting = ResidentPeakKb();
        ResetResidentPeak();
        QTest::keyClick(window.text4, Qt::Key_Z, Qt::ControlModifier);
        const long undoing = ResidentPeakKb();
        state.counters["delete_peak_MB"] = double(deleting - held) / 1024;
        state.counters["undo_peak_MB"] = double(undoing - held) / 1024;
        state.counters["text_back"] = window.text4->length() > 10'000'000 ? 1 : 0;
    }
}

BENCHMARK(PaintWithATenMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ScrollStepAtTheFarEndOfATenMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ClickSmazatZapisWithATenMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(KeyInTheSendBoxWithALongLine)
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(KeyInTheSendBoxHoldingTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CaretStepInABoxOfLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(KeyInABoxOfLinesUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(KeyInAPlainTextEditWrappingAnywhere)->Arg(100 * 1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PasteAMegabyteLineIntoTheSendBox)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemoryPerReceivedCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MemoryOfDeletingAllReceivedAndUndoing)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
