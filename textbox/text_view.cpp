// SPDX-License-Identifier: MIT
#include "text_view.h"

#include "accessible_text_view.h"
#include "quiet_scroll_bar.h"
#include "text_units.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace {

// The blank edge around the text, as Qt's own text boxes have it.
constexpr int kMargin = 4;
// Drawn beyond the right edge, so that a glyph that reaches into the view
// from past it is drawn whole.
constexpr std::int64_t kDrawnBeyond = 64 * kSubpixels;
// One click on a sideways scroll arrow moves this many pixels.
constexpr int kSidewaysStep = 20;
// A caret that leaves the view sideways is brought back with this share of
// the width around it, so that typing on does not scroll at every key.
constexpr std::int64_t kSidewaysContext = 3;
// Rows longer than this are drawn from the store's advances even when they
// hold text that needs shaping: laying out millions of characters for one
// row would stall the box.
constexpr std::int64_t kLongestShapedRow = 4096;
// What an input method is told of the text around the caret.
constexpr std::int64_t kSurrounding = 1000;
constexpr int kAutoScrollPeriodMs = 50;
// What an input method hears of when the caret or the selection moves, so
// that its candidate window follows the caret.
constexpr Qt::InputMethodQueries kCaretQueries = Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition
    | Qt::ImSurroundingText | Qt::ImCurrentSelection;

qreal Pixels(std::int64_t subpixels) { return qreal(subpixels) / kSubpixels; }
std::int64_t Subpixels(qreal pixels) { return std::llround(pixels * kSubpixels); }

int ClampedCoordinate(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2)); }

} // namespace

TextView::TextView(Lines lines, QWidget* parent)
    : QAbstractScrollArea(parent), control_(new TextControl(*this, this)), rows_(control_->store(), lines)
{
    InstallAccessibleTextView();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(lines == Lines::Wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    connect(control_, &TextControl::contentsChanged, this, &TextView::contentsChanged);
    connect(control_, &TextControl::selectionChanged, this, &TextView::selectionChanged);
    connect(control_, &TextControl::updateRequest, viewport(), qOverload<>(&QWidget::update));
    updateMetrics();
}

TextView::~TextView() = default;

// ---- text

QString TextView::text() const
{
    QString text;
    text.reserve(qsizetype(store().size() + store().lineCount()));
    store().scan(0, store().size(), [&text](char16_t unit) {
        if (unit == u'\n')
            text += QLatin1String("\r\n");
        else
            text += QChar(unit);
    });
    return text;
}

QString TextView::textTail(int count) const
{
    QString tail;
    store().scanBack(store().size(), [&](char16_t unit) {
        if (tail.size() >= count)
            return false;
        tail.prepend(unit == u'\n' ? QStringLiteral("\r\n") : QString(QChar(unit)));
        return true;
    });
    return tail.right(count);
}

void TextView::setText(const QString& text)
{
    const bool changed = control_->setText(text);
    rows_.rewrapAll();
    shownSelection_.reset();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
    if (changed)
        emit textChanged();
}

void TextView::append(std::u16string_view text)
{
    if (text.empty())
        return;
    auto* vertical = static_cast<QuietScrollBar*>(verticalScrollBar());
    auto* horizontal = static_cast<QuietScrollBar*>(horizontalScrollBar());
    const bool showedEnd = vertical->value() == vertical->maximum();
    vertical->hold();
    horizontal->hold();
    control_->append(text);
    if (showedEnd)
        vertical->setValue(vertical->maximum());
    vertical->release();
    horizontal->release();
}

// Every change of the text but a whole new one (setText) comes here, once
// the edit is whole: the rows, the scroll ranges and the news.
void TextView::contentsChanged(std::int64_t from, std::int64_t to, std::int64_t inserted, const QString& removedText)
{
    rows_.changed(from, to - from, inserted);
    updateScrollBars();
    viewport()->update();
    // The rows the caret and the selection were on moved with the text.
    shownSelection_.reset();
    if (QAccessible::isActive()) {
        if (to > from) {
            QAccessibleTextRemoveEvent removed(this, ClampedInt(from), removedText);
            QAccessible::updateAccessibility(&removed);
        }
        QAccessibleTextInsertEvent added(this, ClampedInt(from), textBetween(from, from + inserted));
        QAccessible::updateAccessibility(&added);
    }
    emit textChanged();
}

void TextView::selectionChanged(bool reveal)
{
    if (reveal)
        ensureVisible(editing().caret());
    const ShownSelection now{caretRow(), editing().anchor(), rows_.rowOf(editing().anchor()), !editing().hasSelection()};
    if (shownSelection_)
        updateSelectionRows(*shownSelection_, now);
    else
        viewport()->update();
    shownSelection_ = now;
    notifyCaret();
    restartBlink();
    if (QGuiApplication::focusObject() == this)
        QGuiApplication::inputMethod()->update(kCaretQueries);
}

// Only the rows whose caret or highlight changed are painted again, as in
// Qt's text control: without a selection before or after, the caret's old
// and new rows; else the rows between the old and new caret, and, where the
// anchor moved, between the old and new anchor.
void TextView::updateSelectionRows(const ShownSelection& before, const ShownSelection& now)
{
    if (before.empty && now.empty) {
        updateRows(before.caretRow, before.caretRow);
        updateRows(now.caretRow, now.caretRow);
        return;
    }
    updateRows(std::min(before.caretRow, now.caretRow), std::max(before.caretRow, now.caretRow));
    if (before.anchor != now.anchor)
        updateRows(std::min(before.anchorRow, now.anchorRow), std::max(before.anchorRow, now.anchorRow));
}

void TextView::updateRows(std::int64_t first, std::int64_t last)
{
    const std::int64_t top = verticalScrollBar()->value();
    const std::int64_t shown = visibleRows() + 1;
    const std::int64_t from = std::clamp<std::int64_t>(first - top, 0, shown);
    const std::int64_t to = std::clamp<std::int64_t>(last - top + 1, 0, shown);
    if (to > from)
        viewport()->update(0, int(from) * lineHeight_ + kMargin, viewport()->width(), int(to - from) * lineHeight_);
}

void TextView::notifyCaret()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, ClampedInt(editing().caret()));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, ClampedInt(editing().selectionStart()), ClampedInt(editing().selectionEnd()));
    QAccessible::updateAccessibility(&selected);
}

// ---- geometry

void TextView::updateMetrics()
{
    const QFontMetricsF metrics(font());
    lineHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    ascent_ = int(metrics.ascent());
    control_->setMeasure([metrics](char16_t unit) -> std::int32_t {
        // A tab's room depends on where it starts; the store counts the most it takes.
        if (unit == u'\t')
            return std::int32_t(TextRows::kTabStop);
        if (Invisible(unit) || QChar::isLowSurrogate(unit))
            return 0;
        const QChar character = QChar::isHighSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
        return std::int32_t(Subpixels(metrics.horizontalAdvance(character)));
    });
    rows_.setRoom(std::int64_t(textWidth()) * kSubpixels);
    shownSelection_.reset();
    updateScrollBars();
}

int TextView::textWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int TextView::visibleRows() const { return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_); }

std::int64_t TextView::leftPixels() const { return std::int64_t(horizontalScrollBar()->value()) * pixelsPerStep_; }

// The ranges follow the text. Their change is kept from the scroll area:
// it would lay the bars out again at every tick and so repaint both, though
// whether a bar shows never depends on its range here.
void TextView::updateScrollBars()
{
    const int rows = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
    const QSignalBlocker quietVertical(vertical);
    vertical->setRange(0, int(std::clamp<std::int64_t>(rows_.estimatedCount() - rows, 0, INT_MAX)));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    if (rows_.lines() == Lines::Wrap)
        return;
    const std::int64_t widest = (store().widestLine() + kSubpixels - 1) / kSubpixels + 2 * kMargin + 1;
    const std::int64_t beyond = std::max<std::int64_t>(0, widest - viewport()->width());
    pixelsPerStep_ = 1 + beyond / INT_MAX;
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker quietHorizontal(horizontal);
    horizontal->setRange(0, int(beyond / pixelsPerStep_));
    horizontal->setPageStep(int(std::max<std::int64_t>(1, viewport()->width() / pixelsPerStep_)));
    horizontal->setSingleStep(int(std::max<std::int64_t>(1, kSidewaysStep / pixelsPerStep_)));
}

bool TextView::isShaped(std::int64_t start, std::int64_t end) const
{
    return end - start <= kLongestShapedRow && store().count(TextStore::Mark::Shaped, start, end) > 0;
}

// A row laid out by Qt, with the text being composed at the caret when asked.
std::unique_ptr<QTextLayout> TextView::layRow(std::int64_t start, std::int64_t end, bool withPreedit) const
{
    // A control character takes no room and shows nothing, as a zero-width space.
    constexpr char16_t kZeroWidthSpace = 0x200B;
    QString units = FromUnits(store().text(start, end));
    for (QChar& unit : units) {
        if (Invisible(unit.unicode()) && unit != QLatin1Char('\t'))
            unit = QChar(kZeroWidthSpace);
    }
    // Shaped whatever the application prefers for its plain captions:
    // joined Arabic, flags and skin tones need it.
    QFont shaping = font();
    shaping.setStyleStrategy(QFont::StyleStrategy(shaping.styleStrategy() & ~QFont::PreferNoShaping));
    auto layout = std::make_unique<QTextLayout>(units, shaping);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A row that starts with a right-to-left letter runs right to left, from
    // the left edge, as in Qt's boxes.
    option.setTextDirection(units.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTabStopDistance(Pixels(TextRows::kTabStop));
    layout->setTextOption(option);
    if (withPreedit) {
        layout->setPreeditArea(int(editing().caret() - start), control_->preedit());
        QTextLayout::FormatRange underlined;
        underlined.start = int(editing().caret() - start);
        underlined.length = int(control_->preedit().size());
        underlined.format.setFontUnderline(true);
        layout->setFormats({underlined});
    }
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(textWidth());
    layout->endLayout();
    return layout;
}

// How far a position lies from its row's start, in subpixels.
std::int64_t TextView::xIn(std::int64_t row, std::int64_t position) const
{
    const std::int64_t start = rows_.start(row);
    const std::int64_t end = rows_.end(row);
    if (!isShaped(start, end))
        return rows_.x(start, position);
    const auto layout = layRow(start, end, false);
    return Subpixels(layout->lineAt(0).cursorToX(int(position - start)));
}

std::int64_t TextView::positionIn(std::int64_t row, std::int64_t x) const
{
    const std::int64_t start = rows_.start(row);
    const std::int64_t end = rows_.end(row);
    if (!isShaped(start, end))
        return rows_.positionAt(start, end, x, true);
    const auto layout = layRow(start, end, false);
    return start + layout->lineAt(0).xToCursor(Pixels(x), QTextLine::CursorBetweenCharacters);
}

std::int64_t TextView::rowAtY(std::int64_t y) const
{
    const std::int64_t row = verticalScrollBar()->value() + (y - kMargin) / lineHeight_ - (y < kMargin ? 1 : 0);
    if (row <= 0)
        return 0;
    return rows_.has(row) ? row : rows_.count() - 1;
}

QRect TextView::characterRect(std::int64_t position) const
{
    position = std::clamp<std::int64_t>(position, 0, length());
    const std::int64_t row = rows_.rowOf(position);
    const std::int64_t x = xIn(row, position) / kSubpixels - leftPixels() + kMargin;
    const std::int64_t y = (row - verticalScrollBar()->value()) * lineHeight_ + kMargin;
    const std::int64_t next = position < length() ? editing().nextCharacter(position) : position;
    const std::int64_t width = next > position && next <= rows_.end(row) ? (xIn(row, next) - xIn(row, position)) / kSubpixels : 1;
    return QRect(ClampedCoordinate(x), ClampedCoordinate(y), int(std::clamp<std::int64_t>(width, 1, INT_MAX / 4)),
                 lineHeight_);
}

// Points far outside the view, as an accessibility tool may ask for, are
// reckoned in 64 bits.
std::int64_t TextView::placeAt(QPoint point) const
{
    const std::int64_t x = std::max<std::int64_t>(0, std::int64_t(point.x()) - kMargin + leftPixels()) * kSubpixels;
    return placeIn(rowAtY(point.y()), x);
}

std::int64_t TextView::placeIn(std::int64_t row, std::int64_t x) const { return beforeHangingSpace(row, positionIn(row, x)); }

std::int64_t TextView::rowEnd(std::int64_t row) const { return beforeHangingSpace(row, rows_.end(row)); }

// As in Qt's layouts, the caret stays on a row that wrapped at a space,
// before the space, so that what is typed next goes where the caret is
// seen; the end of a row wrapped inside a word is the next row's start, and
// shown there.
std::int64_t TextView::beforeHangingSpace(std::int64_t row, std::int64_t position) const
{
    if (rows_.wrapsAt(row, position) && position > rows_.start(row) && store().at(position - 1) == u' ')
        return position - 1;
    return position;
}

void TextView::ensureVisible(std::int64_t position)
{
    const std::int64_t row = rows_.rowOf(position);
    // Finding the row may have wrapped rows not known before.
    updateScrollBars();
    QScrollBar* vertical = verticalScrollBar();
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visibleRows())
        vertical->setValue(int(std::min<std::int64_t>(row - visibleRows() + 1, INT_MAX)));
    if (rows_.lines() == Lines::Wrap)
        return;
    const std::int64_t x = xIn(row, position) / kSubpixels;
    const std::int64_t left = leftPixels();
    const std::int64_t room = textWidth();
    if (x < left)
        horizontalScrollBar()->setValue(int(std::max<std::int64_t>(0, x - room / kSidewaysContext) / pixelsPerStep_));
    else if (x > left + room)
        horizontalScrollBar()->setValue(int((x - room + room / kSidewaysContext) / pixelsPerStep_));
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    rows_.setRoom(std::int64_t(textWidth()) * kSubpixels);
    shownSelection_.reset();
    updateScrollBars();
}

void TextView::scrollContentsBy(int, int) { viewport()->update(); }

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

// ---- painting

// Draws the characters [from, to) of a row whose start is drawn at rowX,
// leaving out those without a glyph, which the widths have accounted for,
// and taking tabs to their stops.
void TextView::drawRun(QPainter& painter, std::int64_t rowStart, std::int64_t from, std::int64_t to, qreal rowX,
                       int baseline) const
{
    QString run;
    std::int64_t x = rows_.x(rowStart, from);
    std::int64_t runX = x;
    const auto flush = [&] {
        if (!run.isEmpty())
            painter.drawText(QPointF(rowX + Pixels(runX), baseline), run);
        run.clear();
    };
    store().scan(from, to, [&](char16_t unit) {
        if (unit == u'\t' || Invisible(unit)) {
            flush();
            x = unit == u'\t' ? TextRows::NextTabStop(x) : x;
            runX = x;
        } else {
            run += QChar(unit);
            x += store().advance(unit);
        }
    });
    flush();
}

void TextView::paintShapedRow(QPainter& painter, std::int64_t row, std::int64_t start, std::int64_t end, qreal rowX,
                              int y) const
{
    const bool composing = !control_->preedit().isEmpty() && row == caretRow();
    const auto layout = layRow(start, end, composing);
    QList<QTextLayout::FormatRange> selections;
    const std::int64_t from = std::clamp(editing().selectionStart(), start, end);
    const std::int64_t to = std::clamp(editing().selectionEnd(), start, end);
    if (from < to) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextLayout::FormatRange picked;
        picked.start = int(from - start);
        picked.length = int(to - from);
        picked.format.setBackground(palette().brush(group, QPalette::Highlight));
        picked.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections << picked;
    }
    layout->draw(&painter, QPointF(rowX, y), selections);
    if (caretShown_ && row == caretRow())
        layout->drawCursor(&painter, QPointF(rowX, y), int(editing().caret() - start) + (composing ? control_->preeditCursor() : 0));
}

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor textColor = palette().color(group, QPalette::Text);
    const QColor selectedText = palette().color(group, QPalette::HighlightedText);
    const QBrush highlight = palette().brush(group, QPalette::Highlight);
    const std::int64_t selectionStart = editing().selectionStart();
    const std::int64_t selectionEnd = editing().selectionEnd();
    const std::int64_t left = leftPixels();
    const std::int64_t right = left + viewport()->width();
    const std::int64_t top = verticalScrollBar()->value();
    const int firstShown = std::max(0, (event->rect().top() - kMargin) / lineHeight_);
    const int lastShown = (event->rect().bottom() - kMargin) / lineHeight_;
    const std::int64_t shownCaretRow = caretShown_ || !control_->preedit().isEmpty() ? caretRow() : -1;
    const qreal rowX = kMargin - qreal(left);

    const std::int64_t estimated = rows_.estimatedCount();
    std::int64_t next = rows_.has(top + firstShown) ? rows_.start(top + firstShown) : 0;
    for (std::int64_t row = top + firstShown; row <= top + lastShown && rows_.has(row); ++row) {
        const int y = int(row - top) * lineHeight_ + kMargin;
        const std::int64_t start = next;
        const std::int64_t end = rows_.endFrom(row, start);
        next = rows_.lines() == Lines::Wrap ? (rows_.has(row + 1) ? rows_.start(row + 1) : 0) : end + 1;
        if (isShaped(start, end) || (row == shownCaretRow && !control_->preedit().isEmpty())) {
            paintShapedRow(painter, row, start, end, rowX, y);
            continue;
        }
        // Only the part of the row between the left and right edges.
        const std::int64_t from = rows_.positionAt(start, end, left * kSubpixels, false);
        const std::int64_t to = std::min(end, rows_.positionAt(start, end, right * kSubpixels + kDrawnBeyond, false) + 1);
        const int baseline = y + ascent_;

        const std::int64_t pickFrom = std::clamp(selectionStart, from, to);
        const std::int64_t pickTo = std::clamp(selectionEnd, from, to);
        painter.setPen(textColor);
        if (pickFrom == pickTo) {
            drawRun(painter, start, from, to, rowX, baseline);
        } else {
            const qreal pickX = rowX + Pixels(rows_.x(start, pickFrom));
            const qreal pickEndX = rowX + Pixels(rows_.x(start, pickTo));
            // A selection that goes on past the line's end shows a space's
            // width there, as Qt's boxes do.
            const qreal lineBreak = selectionEnd > end && to == end ? Pixels(store().advance(u' ')) : 0;
            painter.fillRect(QRectF(pickX, y, pickEndX - pickX + lineBreak, lineHeight_), highlight);
            drawRun(painter, start, from, pickFrom, rowX, baseline);
            painter.setPen(selectedText);
            drawRun(painter, start, pickFrom, pickTo, rowX, baseline);
            painter.setPen(textColor);
            drawRun(painter, start, pickTo, to, rowX, baseline);
        }
        if (row == shownCaretRow)
            painter.fillRect(QRectF(rowX + Pixels(rows_.x(start, editing().caret())), y, 1, lineHeight_), textColor);
    }
    if (const std::optional<std::int64_t> dropAt = control_->dropAt()) {
        const QRect at = characterRect(*dropAt);
        painter.fillRect(QRect(at.left(), at.top(), 1, at.height()), textColor);
    }
    // Rows wrapped for this paint make the guess of how many there are
    // better; the scroll bar follows after the paint.
    if (rows_.estimatedCount() != estimated && !scrollBarsDue_.isActive())
        scrollBarsDue_.start(0, this);
}

// ---- events, passed on to the control

// Page Up and Down move the view a page and the caret with it, as
// QPlainTextEdit does; every other key is the control's.
bool TextView::pageMove(QKeyEvent* event)
{
    const bool down = event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::SelectNextPage);
    const bool up = event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::SelectPreviousPage);
    if (!down && !up)
        return false;
    const int page = down ? visibleRows() : -visibleRows();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
    control_->movePage(page, event->matches(QKeySequence::SelectNextPage) || event->matches(QKeySequence::SelectPreviousPage));
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (!pageMove(event) && !control_->keyPress(event))
        event->ignore();
}

void TextView::inputMethodEvent(QInputMethodEvent* event) { control_->inputMethod(event); }

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The caret's line around the caret, not all of a line that may be megabytes long.
    const std::int64_t caret = editing().caret();
    const std::int64_t line = store().lineOf(caret);
    const std::int64_t from = std::max(store().lineStart(line), caret - kSurrounding);
    const std::int64_t to = std::min(store().lineEnd(line), caret + kSurrounding);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return characterRect(caret).translated(viewport()->pos());
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImSurroundingText: return textBetween(from, to);
    case Qt::ImCursorPosition: return ClampedInt(caret - from);
    case Qt::ImAnchorPosition: return ClampedInt(std::clamp(editing().anchor(), from, to) - from);
    case Qt::ImCurrentSelection:
        return textBetween(std::max(editing().selectionStart(), from), std::min(editing().selectionEnd(), to));
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    mouseAt_ = event->position().toPoint();
    control_->mousePress(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    mouseAt_ = event->position().toPoint();
    if (control_->selecting() && !viewport()->rect().contains(mouseAt_)) {
        if (!autoScroll_.isActive())
            autoScroll_.start(kAutoScrollPeriodMs, this);
    } else {
        autoScroll_.stop();
    }
    control_->mouseMove(mouseAt_);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScroll_.stop();
    control_->mouseRelease(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) { control_->mouseDoubleClick(event); }

// While the mouse is held outside the box, the view scrolls towards it and
// the selection follows.
void TextView::scrollTowards(QPoint point)
{
    QScrollBar* vertical = verticalScrollBar();
    if (point.y() < 0)
        vertical->setValue(vertical->value() - 1);
    else if (point.y() > viewport()->height())
        vertical->setValue(vertical->value() + 1);
    if (rows_.lines() == Lines::RunOn) {
        QScrollBar* horizontal = horizontalScrollBar();
        if (point.x() < 0)
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
        else if (point.x() > viewport()->width())
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
    }
    control_->mouseMove(QPoint(std::clamp(point.x(), 0, viewport()->width()), std::clamp(point.y(), 0, viewport()->height() - 1)));
}

void TextView::contextMenuEvent(QContextMenuEvent* event) { control_->contextMenu(event); }

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) { control_->dragMove(event); }

void TextView::dragLeaveEvent(QDragLeaveEvent*) { control_->dragLeave(); }

void TextView::dropEvent(QDropEvent* event) { control_->drop(event); }

// ---- caret blinking and scrolling while the mouse is held outside

void TextView::restartBlink()
{
    caretShown_ = hasFocus();
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && period > 0)
        blink_.start(period, this);
    else
        blink_.stop();
    viewport()->update(characterRect(editing().caret()).adjusted(-1, 0, 1, 0));
}

// The selection takes the colours of a box with the focus.
void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    restartBlink();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretShown_ = false;
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == scrollBarsDue_.timerId()) {
        scrollBarsDue_.stop();
        updateScrollBars();
        return;
    }
    if (event->timerId() == autoScroll_.timerId()) {
        if (control_->selecting())
            scrollTowards(mouseAt_);
        else
            autoScroll_.stop();
        return;
    }
    if (event->timerId() != blink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    viewport()->update(characterRect(editing().caret()).adjusted(-1, 0, 1, 0));
}
