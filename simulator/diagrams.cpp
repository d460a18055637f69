// SPDX-License-Identifier: MIT
#include "diagrams.h"

#include "accessible_factory.h"

#include "board_words.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Presents a diagram to assistive technology with the Chart role. The diagram's words go in its
// accessible description.
class AccessibleDiagram : public QAccessibleWidget {
public:
    explicit AccessibleDiagram(QWidget* diagram) : QAccessibleWidget(diagram, QAccessible::Chart) {}
};

// Room around the picture and between its rows, in font heights.
constexpr double kGap = 0.4;
// Wide enough for a frame's bits and their labels to be read.
constexpr int kWidthInDigits = 60;

// A digital trace: high and low levels over spans of x, joined by edges.
void DrawLevels(QPainter& painter, const std::vector<std::pair<double, bool>>& changes, double endX, double high,
                double low)
{
    // Each change starts a horizontal run that lasts to the next change's x, or to endX for the
    // last one. Moving to the new level at the same x draws the vertical edge. With
    // {(0,high),(10,low)} and endX 20, the path goes from 0 to 10 high, drops at 10, and runs low
    // to 20.
    QPainterPath path;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double y = changes[i].second ? high : low;
        const double x = changes[i].first;
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
        path.lineTo(i + 1 < changes.size() ? changes[i + 1].first : endX, y);
    }
    painter.drawPath(path);
}

QColor Ticks(const QPalette& palette, std::size_t reception)
{
    // The first reception's ticks use the highlight colour and every later one uses the link
    // colour, so the two can be told apart.
    return reception == 0 ? palette.color(QPalette::Highlight) : palette.color(QPalette::Link);
}

QString Outcome(const Reception& reception)
{
    switch (reception.outcome) {
    case Reception::Outcome::Glitch: return QCoreApplication::translate("Diagrams", "glitch");
    case Reception::Outcome::FramingError: return QCoreApplication::translate("Diagrams", "framing error");
    case Reception::Outcome::ParityError: return QCoreApplication::translate("Diagrams", "parity error");
    case Reception::Outcome::Byte: break;
    }
    return QCoreApplication::translate("Diagrams", "latched %1").arg(reception.byte);
}

QString KindLabel(const WireBit& bit)
{
    switch (bit.kind) {
    case WireBit::Kind::Start: return QCoreApplication::translate("Diagrams", "start");
    // Data bits are labelled by their index, b0 for the first one sent.
    case WireBit::Kind::Data: return QStringLiteral("b%1").arg(bit.index);
    case WireBit::Kind::Parity: return QCoreApplication::translate("Diagrams", "parity");
    case WireBit::Kind::Stop: break;
    }
    return QCoreApplication::translate("Diagrams", "stop");
}

} // namespace

// A negative minimum left bearing means some glyphs reach left of their origin. Indenting by that
// much keeps them from being clipped. Otherwise the inset is 0.
int GlyphInset(const QFont& font) { return std::max(0, -QFontMetrics(font).minLeftBearing()); }

Diagram::Diagram(const QString& name, QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterface<Diagram, AccessibleDiagram>();
    setAccessibleName(name);
    // A fixed vertical policy makes each diagram keep the height its sizeHint asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Diagram::show(const Arrival& arrival)
{
    // Keeps its own copy of the arrival for painting. The accessible description is refreshed in
    // the same step, so the words always tell what is drawn.
    arrival_ = arrival;
    setAccessibleDescription(inWords(arrival));
    update();
}

void Diagram::clear()
{
    arrival_.reset();
    setAccessibleDescription({});
    update();
}

WireDiagram::WireDiagram(QWidget* parent)
    : Diagram(QCoreApplication::translate("Diagrams", "On the wire"), parent)
{
    setObjectName(QStringLiteral("wire"));
}

QSize Diagram::sizeInLines(double lines) const
{
    // Wide enough for 60 '0' digits of the font. The height is truncated to whole pixels.
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * kWidthInDigits, static_cast<int>(fontMetrics().height() * lines)};
}

Diagram::Canvas Diagram::canvas(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = QFontMetricsF(font()).height();
    // Leaves a margin of kGap font heights on every side.
    return {line, QRectF(rect()).adjusted(line * kGap, line * kGap, -line * kGap, -line * kGap)};
}

QSize WireDiagram::sizeHint() const { return sizeInLines(8.5); }

QString WireDiagram::inWords(const Arrival& arrival) const { return WireInWords(arrival); }

void WireDiagram::paintEvent(QPaintEvent*)
{
    if (!arrival_)
        return;
    QPainter painter(this);
    const auto [line, area] = canvas(painter);

    const std::vector<WireBit> frame = FrameOnTheWire(arrival_->sent, arrival_->shape);
    const double frameEnd = static_cast<double>(frame.size());
    // Starts at the frame's end, so the axis always covers the whole frame, and widens it to the
    // latest sample of any reception.
    double lastSample = frameEnd;
    for (const Reception& reception : arrival_->receptions)
        lastSample = std::max(lastSample, reception.samples.back().at);
    // Idle line for a bit time before the frame and after what was sampled.
    const double from = -1;
    // Times are in bit times of the sent frame. With a 10-bit frame and a last sample at 10.25,
    // the axis runs from -1 to 12, 13 bit times across the area.
    const double to = std::ceil(lastSample) + 1;
    const auto x = [&](double time) { return area.left() + (time - from) / (to - from) * area.width(); };

    const double kindRow = area.top();
    const double valueRow = kindRow + line;
    const double high = valueRow + line * (1 + kGap);
    // The trace's high and low are 1.6 font heights apart, below the kind and value rows.
    const double low = high + line * 1.6;
    const double tickLabels = low + line * kGap;
    const double outcomes = tickLabels + line;

    // The bit cells as the terminal sent them, each named and with its value.
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grid = palette().color(QPalette::Mid);
    // One cell per sent bit, with its kind above its value and a dotted divider down the trace at
    // its left edge.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const QRectF cell(x(double(i)), kindRow, x(double(i + 1)) - x(double(i)), line);
        painter.setPen(text);
        painter.drawText(cell, Qt::AlignCenter, KindLabel(frame[i]));
        painter.drawText(QRectF(cell.left(), valueRow, cell.width(), line), Qt::AlignCenter,
                         frame[i].level ? QStringLiteral("1") : QStringLiteral("0"));
        painter.setPen(QPen(grid, 1, Qt::DotLine));
        painter.drawLine(QPointF(cell.left(), high), QPointF(cell.left(), low));
    }
    painter.setPen(QPen(grid, 1, Qt::DotLine));
    // The closing divider marks where the frame ends and the line returns to idle.
    painter.drawLine(QPointF(x(frameEnd), high), QPointF(x(frameEnd), low));

    // The trace starts idle high at the left edge, takes each bit's level at its cell's start, and
    // returns high after the frame.
    std::vector<std::pair<double, bool>> changes{{x(from), true}};
    for (std::size_t i = 0; i < frame.size(); ++i)
        changes.emplace_back(x(double(i)), frame[i].level);
    changes.emplace_back(x(frameEnd), true);
    painter.setPen(QPen(text, 2));
    DrawLevels(painter, changes, x(to), high, low);

    // Where the board sampled, at its own rate, and what it made of it.
    for (std::size_t r = 0; r < arrival_->receptions.size(); ++r) {
        const Reception& reception = arrival_->receptions[r];
        painter.setPen(QPen(Ticks(palette(), r), 1.5));
        for (const Sample& sample : reception.samples) {
            // Each tick reaches a fifth of a line past the trace on both sides, with the sampled
            // level written below it.
            painter.drawLine(QPointF(x(sample.at), high - line * 0.2), QPointF(x(sample.at), low + line * 0.2));
            painter.drawText(QRectF(x(sample.at) - line, tickLabels, 2 * line, line), Qt::AlignCenter,
                             sample.level ? QStringLiteral("1") : QStringLiteral("0"));
        }
        const double first = x(reception.samples.front().at);
        const double last = x(reception.samples.back().at);
        // The outcome is centred under the span from the first sample to the last.
        painter.drawText(QRectF(first, outcomes, last - first, line), Qt::AlignCenter, Outcome(reception));
    }
}

RegisterDiagram::RegisterDiagram(QWidget* parent)
    : Diagram(QCoreApplication::translate("Diagrams", "In the register"), parent)
{
    setObjectName(QStringLiteral("register"));
}

namespace {

// The rows of the register diagram: the three lines, then the outputs.
constexpr int kLineRows = 3;
// Eleven rows: data, clock and strobe, then Q1 to Q8.
constexpr int kRows = kLineRows + 8;

} // namespace

// One line more than there are rows, for the margins.
QSize RegisterDiagram::sizeHint() const { return sizeInLines(kRows + 1); }

QString RegisterDiagram::inWords(const Arrival& arrival) const { return RegisterInWords(arrival); }

void RegisterDiagram::paintEvent(QPaintEvent*)
{
    if (!arrival_)
        return;
    QPainter painter(this);
    const auto [line, area] = canvas(painter);
    const QFontMetricsF metrics(font());
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    // When nothing was latched there are no steps to draw, so the same words as the description
    // are shown instead.
    if (!arrival_->latched) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, RegisterInWords(*arrival_));
        return;
    }

    // One column before the first step, holding what the outputs held.
    const std::vector<RegisterStep> steps = LatchSteps(arrival_->chipBefore, *arrival_->latched);
    const double inset = GlyphInset(font());
    // The label column fits the translated word "strobe" after the glyph inset, plus one line of
    // space.
    const double labels = inset + metrics.horizontalAdvance(QCoreApplication::translate("Diagrams", "strobe")) + line;
    // Column 0 holds the state before the first step, so a byte's 18 steps share 19 columns.
    const double step = (area.width() - labels) / double(steps.size() + 1);
    const double rowHeight = area.height() / kRows;
    const auto x = [&](std::size_t column) { return area.left() + labels + step * double(column); };

    const QString names[kLineRows] = {QCoreApplication::translate("Diagrams", "data"),
                                      QCoreApplication::translate("Diagrams", "clock"),
                                      QCoreApplication::translate("Diagrams", "strobe")};
    for (int row = 0; row < kRows; ++row) {
        const double top = area.top() + rowHeight * row;
        // Each trace keeps its high and low at 20% and 80% of its row height.
        const double high = top + rowHeight * 0.2;
        const double low = top + rowHeight * 0.8;
        const QString name = row < kLineRows ? names[row] : QStringLiteral("Q%1").arg(row - kLineRows + 1);
        painter.setPen(text);
        painter.drawText(QRectF(area.left() + inset, top, labels, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
        const auto level = [&](const RegisterStep& at) {
            switch (row) {
            case 0: return at.data;
            case 1: return at.clock;
            case 2: return at.strobe;
            default: return at.outputs[static_cast<std::size_t>(row - kLineRows)];
            }
        };
        std::vector<std::pair<double, bool>> changes;
        // Before the first step the three lines are drawn low and the outputs hold what chipBefore
        // held.
        changes.emplace_back(x(0), row < kLineRows ? false : arrival_->chipBefore.outputs()[std::size_t(row - kLineRows)]);
        for (std::size_t i = 0; i < steps.size(); ++i)
            changes.emplace_back(x(i + 1), level(steps[i]));
        // The outputs are drawn in the highlight colour to set them apart from the three lines.
        painter.setPen(QPen(row < kLineRows ? text : palette().color(QPalette::Highlight), 1.5));
        DrawLevels(painter, changes, x(steps.size() + 1), high, low);
    }
}
