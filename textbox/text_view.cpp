// SPDX-License-Identifier: MIT
#include "text_view.h"

#include "accessible_text_view.h"
#include "quiet_scroll_bar.h"
#include "text_units.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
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

// Characters that have no glyph of their own: controls, which take no room.
bool Invisible(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit < 0xA0); }

// Text from outside (a paste, a drop, a whole new text): CR LF, CR, LF and
// Qt's paragraph and line separators each make one line break.
std::u16string LineBreaksOf(const QString& text)
{
    std::u16string units;
    units.reserve(static_cast<std::size_t>(text.size()));
    const std::u16string_view in = Units(text);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t unit = in[i];
        if (unit == u'\r') {
            units.push_back(u'\n');
            if (i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
        } else if (unit == 0x2028 || unit == 0x2029) {
            units.push_back(u'\n');
        } else {
            units.push_back(unit);
        }
    }
    return units;
}

qreal Pixels(std::int64_t subpixels) { return qreal(subpixels) / kSubpixels; }
std::int64_t Subpixels(qreal pixels) { return std::llround(pixels * kSubpixels); }

int ClampedCoordinate(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2)); }

} // namespace

TextView::TextView(Lines lines, QWidget* parent)
    : QAbstractScrollArea(parent), store_([](char16_t) { return 0; }), rows_(store_, lines),
      editing_(store_, clusters_)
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
    updateMetrics();
}

TextView::~TextView() = default;

// ---- text

QString TextView::text() const
{
    QString text;
    text.reserve(qsizetype(store_.size() + store_.lineCount()));
    store_.scan(0, store_.size(), [&text](char16_t unit) {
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
    store_.scanBack(store_.size(), [&](char16_t unit) {
        if (tail.size() >= count)
            return false;
        tail.prepend(unit == u'\n' ? QStringLiteral("\r\n") : QString(QChar(unit)));
        return true;
    });
    return tail.right(count);
}

QString TextView::textBetween(std::int64_t from, std::int64_t to) const
{
    return FromUnits(store_.text(std::clamp<std::int64_t>(from, 0, length()), std::clamp<std::int64_t>(to, 0, length())));
}

void TextView::setText(const QString& text)
{
    const std::u16string units = LineBreaksOf(text);
    std::size_t same = 0;
    const bool changed = store_.size() != std::int64_t(units.size())
        || store_.scan(0, store_.size(), [&](char16_t unit) { return unit == units[same++]; }) != store_.size();
    store_.clear();
    store_.insert(0, units);
    rows_.rewrapAll();
    editing_.select(0, 0);
    editing_.goalX.reset();
    editing_.forgetHistory();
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
    change(store_.size(), store_.size(), text);
    if (showedEnd)
        vertical->setValue(vertical->maximum());
    vertical->release();
    horizontal->release();
}

// Every change of the text goes through here: the store, the rows, the
// caret and anchor behind the change, and the news.
void TextView::change(std::int64_t from, std::int64_t to, std::u16string_view text)
{
    if (from == to && text.empty())
        return;
    const TextRows::Touched touched = rows_.touched(from, to);
    const QString removedText = QAccessible::isActive() && to > from ? textBetween(from, to) : QString();
    store_.remove(from, to);
    store_.insert(from, text);
    rows_.changed(touched, std::int64_t(text.size()) - (to - from));
    editing_.follow(from, to, std::int64_t(text.size()));
    updateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        if (to > from) {
            QAccessibleTextRemoveEvent removed(this, ClampedInt(from), removedText);
            QAccessible::updateAccessibility(&removed);
        }
        QAccessibleTextInsertEvent inserted(this, ClampedInt(from), FromUnits(text));
        QAccessible::updateAccessibility(&inserted);
    }
    emit textChanged();
}

void TextView::userEdit(TextEditing::Kind kind, std::int64_t from, std::int64_t to, std::u16string_view text)
{
    if (from == to && text.empty())
        return;
    if (undoEnabled_)
        editing_.record(kind, from, to, text, std::chrono::steady_clock::now());
    change(from, to, text);
    editing_.placeAfterEdit(from + std::int64_t(text.size()));
    editing_.goalX.reset();
    ensureVisible(editing_.caret());
    notifyCaret();
    restartBlink();
}

// Backspace takes one code point, as in Qt's boxes: the skin tone of 👍🏽, or
// an accent typed after its letter, and never half of a surrogate pair; the
// caret's other moves and Delete keep to whole characters.
std::int64_t TextView::previousCodePoint(std::int64_t position) const
{
    if (position <= 0)
        return 0;
    const bool pair = position >= 2 && QChar::isLowSurrogate(store_.at(position - 1))
        && QChar::isHighSurrogate(store_.at(position - 2));
    return position - (pair ? 2 : 1);
}

// Deletes from the caret to a position, or the selection when there is one.
void TextView::deleteTo(std::int64_t position)
{
    const std::int64_t start = editing_.selectionStart();
    const std::int64_t end = editing_.selectionEnd();
    if (start != end)
        userEdit(TextEditing::Kind::Deletion, start, end, {});
    else
        userEdit(TextEditing::Kind::Deletion, std::min(start, position), std::max(start, position), {});
}

void TextView::replace(std::int64_t from, std::int64_t to, const QString& text)
{
    from = std::clamp<std::int64_t>(from, 0, length());
    to = std::clamp<std::int64_t>(to, from, length());
    userEdit(TextEditing::Kind::Other, from, to, LineBreaksOf(text));
}

// ---- caret and selection

void TextView::setSelection(std::int64_t anchor, std::int64_t position)
{
    editing_.select(anchor, position);
    editing_.goalX.reset();
    selectionMoved();
}

void TextView::moveCaret(std::int64_t position, bool select, bool upstream)
{
    editing_.moveTo(position, select, upstream);
    selectionMoved();
}

void TextView::selectionMoved()
{
    ensureVisible(editing_.caret());
    viewport()->update();
    notifyCaret();
    restartBlink();
}

// On X11 what is selected is offered to other programs at once, and a
// middle click anywhere pastes it.
void TextView::offerPrimarySelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (editing_.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(textBetween(editing_.selectionStart(), editing_.selectionEnd()), QClipboard::Selection);
}

void TextView::notifyCaret()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, ClampedInt(editing_.caret()));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, ClampedInt(editing_.selectionStart()), ClampedInt(editing_.selectionEnd()));
    QAccessible::updateAccessibility(&selected);
}

void TextView::selectAll()
{
    editing_.select(0, length());
    viewport()->update();
    notifyCaret();
    offerPrimarySelection();
}

void TextView::copy() const
{
    if (editing_.hasSelection())
        QGuiApplication::clipboard()->setText(textBetween(editing_.selectionStart(), editing_.selectionEnd()));
}

void TextView::cut()
{
    if (!editing_.hasSelection())
        return;
    copy();
    userEdit(TextEditing::Kind::Other, editing_.selectionStart(), editing_.selectionEnd(), {});
}

void TextView::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty())
        userEdit(TextEditing::Kind::Other, editing_.selectionStart(), editing_.selectionEnd(), LineBreaksOf(pasted));
}

void TextView::undo() { replay(editing_.takeUndo(), false); }

void TextView::redo() { replay(editing_.takeRedo(), true); }

// Makes an edit again forwards (redo) or takes it back (undo).
void TextView::replay(const std::optional<TextEditing::Edit>& edit, bool forwards)
{
    if (!edit)
        return;
    const std::u16string& gone = forwards ? edit->removed : edit->inserted;
    const std::u16string& made = forwards ? edit->inserted : edit->removed;
    change(edit->at, edit->at + std::int64_t(gone.size()), made);
    editing_.placeAfterEdit(edit->at + std::int64_t(made.size()));
    selectionMoved();
}

// ---- geometry

void TextView::updateMetrics()
{
    const QFontMetricsF metrics(font());
    lineHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    ascent_ = int(metrics.ascent());
    store_.setMeasure([metrics](char16_t unit) -> std::int32_t {
        // A tab's room depends on where it starts; the store counts the most it takes.
        if (unit == u'\t')
            return std::int32_t(TextRows::kTabStop);
        if (Invisible(unit) || (unit >= 0xDC00 && unit < 0xE000))
            return 0;
        const QChar character = unit >= 0xD800 && unit < 0xDC00 ? QChar(QChar::ReplacementCharacter) : QChar(unit);
        return std::int32_t(Subpixels(metrics.horizontalAdvance(character)));
    });
    rows_.setRoom(std::int64_t(textWidth()) * kSubpixels);
    updateScrollBars();
}

int TextView::textWidth() const { return std::max(1, viewport()->width() - 2 * kMargin - 1); }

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
    vertical->setRange(0, int(std::clamp<std::int64_t>(rows_.count() - rows, 0, INT_MAX)));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    if (rows_.lines() == Lines::Wrap)
        return;
    const std::int64_t widest = (store_.widestLine() + kSubpixels - 1) / kSubpixels + 2 * kMargin + 1;
    const std::int64_t beyond = std::max<std::int64_t>(0, widest - viewport()->width());
    pixelsPerStep_ = 1 + beyond / INT_MAX;
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker quietHorizontal(horizontal);
    horizontal->setRange(0, int(beyond / pixelsPerStep_));
    horizontal->setPageStep(int(std::max<std::int64_t>(1, viewport()->width() / pixelsPerStep_)));
    horizontal->setSingleStep(int(std::max<std::int64_t>(1, kSidewaysStep / pixelsPerStep_)));
}

std::int64_t TextView::caretRow() const { return rows_.rowOf(editing_.caret(), editing_.upstream()); }

bool TextView::isShaped(std::int64_t start, std::int64_t end) const
{
    return end - start <= kLongestShapedRow && store_.count(TextStore::Mark::Shaped, start, end) > 0;
}

// A row laid out by Qt, with the text being composed at the caret when asked.
std::unique_ptr<QTextLayout> TextView::layRow(std::int64_t start, std::int64_t end, bool withPreedit) const
{
    QString units = FromUnits(store_.text(start, end));
    for (QChar& unit : units) {
        if (Invisible(unit.unicode()) && unit != QLatin1Char('\t'))
            unit = QChar(0x200B);
    }
    auto layout = std::make_unique<QTextLayout>(units, font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A row that starts with a right-to-left letter runs from the right
    // edge, as Qt's text boxes lay such a paragraph out.
    const bool rightToLeft = units.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTabStopDistance(Pixels(TextRows::kTabStop));
    layout->setTextOption(option);
    if (withPreedit) {
        layout->setPreeditArea(int(editing_.caret() - start), preedit_);
        QTextLayout::FormatRange underlined;
        underlined.start = int(editing_.caret() - start);
        underlined.length = int(preedit_.size());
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
    return std::clamp<std::int64_t>(row, 0, rows_.count() - 1);
}

QRect TextView::characterRect(std::int64_t position) const
{
    position = std::clamp<std::int64_t>(position, 0, length());
    const std::int64_t row = position == editing_.caret() ? caretRow() : rows_.rowOf(position);
    const std::int64_t x = xIn(row, position) / kSubpixels - leftPixels() + kMargin;
    const std::int64_t y = (row - verticalScrollBar()->value()) * lineHeight_ + kMargin;
    const std::int64_t next = position < length() ? editing_.nextCharacter(position) : position;
    const std::int64_t width = next > position && next <= rows_.end(row) ? (xIn(row, next) - xIn(row, position)) / kSubpixels : 1;
    return QRect(ClampedCoordinate(x), ClampedCoordinate(y), int(std::clamp<std::int64_t>(width, 1, INT_MAX / 4)),
                 lineHeight_);
}

// Points far outside the view, as an accessibility tool may ask for, are
// reckoned in 64 bits.
std::int64_t TextView::positionAt(QPoint point) const
{
    const std::int64_t row = rowAtY(point.y());
    const std::int64_t x = std::max<std::int64_t>(0, std::int64_t(point.x()) - kMargin + leftPixels()) * kSubpixels;
    return positionIn(row, x);
}

void TextView::ensureVisible(std::int64_t position)
{
    const std::int64_t row = position == editing_.caret() ? caretRow() : rows_.rowOf(position);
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
    store_.scan(from, to, [&](char16_t unit) {
        if (unit == u'\t' || Invisible(unit)) {
            flush();
            x = unit == u'\t' ? TextRows::NextTabStop(x) : x;
            runX = x;
        } else {
            run += QChar(unit);
            x += store_.advance(unit);
        }
    });
    flush();
}

void TextView::paintShapedRow(QPainter& painter, std::int64_t row, std::int64_t start, std::int64_t end, qreal rowX,
                              int y) const
{
    const bool composing = !preedit_.isEmpty() && row == caretRow();
    const auto layout = layRow(start, end, composing);
    QList<QTextLayout::FormatRange> selections;
    const std::int64_t from = std::clamp(editing_.selectionStart(), start, end);
    const std::int64_t to = std::clamp(editing_.selectionEnd(), start, end);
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
        layout->drawCursor(&painter, QPointF(rowX, y), int(editing_.caret() - start) + (composing ? preeditCursor_ : 0));
}

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor textColor = palette().color(group, QPalette::Text);
    const QColor selectedText = palette().color(group, QPalette::HighlightedText);
    const QBrush highlight = palette().brush(group, QPalette::Highlight);
    const std::int64_t selectionStart = editing_.selectionStart();
    const std::int64_t selectionEnd = editing_.selectionEnd();
    const std::int64_t left = leftPixels();
    const std::int64_t right = left + viewport()->width();
    const std::int64_t top = verticalScrollBar()->value();
    const int firstShown = std::max(0, (event->rect().top() - kMargin) / lineHeight_);
    const int lastShown = (event->rect().bottom() - kMargin) / lineHeight_;
    const std::int64_t shownCaretRow = caretShown_ || !preedit_.isEmpty() ? caretRow() : -1;
    const qreal rowX = kMargin - qreal(left);

    std::int64_t next = top + firstShown < rows_.count() ? rows_.start(top + firstShown) : 0;
    for (std::int64_t row = top + firstShown; row <= top + lastShown && row < rows_.count(); ++row) {
        const int y = int(row - top) * lineHeight_ + kMargin;
        const std::int64_t start = next;
        const std::int64_t end = rows_.endFrom(row, start);
        next = rows_.lines() == Lines::Wrap ? (row + 1 < rows_.count() ? rows_.start(row + 1) : 0) : end + 1;
        if (isShaped(start, end) || (row == shownCaretRow && !preedit_.isEmpty())) {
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
            const qreal lineBreak = selectionEnd > end && to == end ? Pixels(store_.advance(u' ')) : 0;
            painter.fillRect(QRectF(pickX, y, pickEndX - pickX + lineBreak, lineHeight_), highlight);
            drawRun(painter, start, from, pickFrom, rowX, baseline);
            painter.setPen(selectedText);
            drawRun(painter, start, pickFrom, pickTo, rowX, baseline);
            painter.setPen(textColor);
            drawRun(painter, start, pickTo, to, rowX, baseline);
        }
        if (row == shownCaretRow)
            painter.fillRect(QRectF(rowX + Pixels(rows_.x(start, editing_.caret())), y, 1, lineHeight_), textColor);
    }
    if (dropAt_ >= 0) {
        const QRect at = characterRect(dropAt_);
        painter.fillRect(QRect(at.left(), at.top(), 1, at.height()), textColor);
    }
}

// ---- keyboard

bool TextView::handleMove(QKeyEvent* event)
{
    enum Where { NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, LineStart, LineEnd,
                 NextPage, PreviousPage, Start, End };
    struct Move {
        QKeySequence::StandardKey key;
        Where where;
        bool select;
    };
    static constexpr Move kMoves[] = {
        {QKeySequence::MoveToNextChar, NextChar, false},         {QKeySequence::SelectNextChar, NextChar, true},
        {QKeySequence::MoveToPreviousChar, PreviousChar, false}, {QKeySequence::SelectPreviousChar, PreviousChar, true},
        {QKeySequence::MoveToNextWord, NextWord, false},         {QKeySequence::SelectNextWord, NextWord, true},
        {QKeySequence::MoveToPreviousWord, PreviousWord, false}, {QKeySequence::SelectPreviousWord, PreviousWord, true},
        {QKeySequence::MoveToNextLine, NextLine, false},         {QKeySequence::SelectNextLine, NextLine, true},
        {QKeySequence::MoveToPreviousLine, PreviousLine, false}, {QKeySequence::SelectPreviousLine, PreviousLine, true},
        {QKeySequence::MoveToStartOfLine, LineStart, false},     {QKeySequence::SelectStartOfLine, LineStart, true},
        {QKeySequence::MoveToEndOfLine, LineEnd, false},         {QKeySequence::SelectEndOfLine, LineEnd, true},
        {QKeySequence::MoveToNextPage, NextPage, false},         {QKeySequence::SelectNextPage, NextPage, true},
        {QKeySequence::MoveToPreviousPage, PreviousPage, false}, {QKeySequence::SelectPreviousPage, PreviousPage, true},
        {QKeySequence::MoveToStartOfDocument, Start, false},     {QKeySequence::SelectStartOfDocument, Start, true},
        {QKeySequence::MoveToEndOfDocument, End, false},         {QKeySequence::SelectEndOfDocument, End, true},
    };
    const Move* move = nullptr;
    for (const Move& each : kMoves) {
        if (event->matches(each.key))
            move = &each;
    }
    if (!move)
        return false;

    const std::int64_t caret = editing_.caret();
    const std::int64_t row = caretRow();
    bool upstream = false;
    const auto toRow = [&](std::int64_t target) {
        target = std::clamp<std::int64_t>(target, 0, rows_.count() - 1);
        if (!editing_.goalX)
            editing_.goalX = xIn(row, caret);
        const std::int64_t position = positionIn(target, *editing_.goalX);
        // The end of a wrapped row is also the next row's start; the caret
        // stays on the row it went to.
        upstream = rows_.wrapsAt(target, position);
        return position;
    };
    const bool keepsGoal = move->where == NextLine || move->where == PreviousLine || move->where == NextPage
        || move->where == PreviousPage;
    const bool collapse = !move->select && editing_.hasSelection();
    std::int64_t target = caret;
    switch (move->where) {
    case NextChar: target = collapse ? editing_.selectionEnd() : editing_.nextCharacter(caret); break;
    case PreviousChar: target = collapse ? editing_.selectionStart() : editing_.previousCharacter(caret); break;
    case NextWord: target = editing_.nextWord(caret); break;
    case PreviousWord: target = editing_.previousWord(caret); break;
    // Past the last row or the first, as in Qt's boxes, to the text's end or start.
    case NextLine: target = row + 1 < rows_.count() ? toRow(row + 1) : length(); break;
    case PreviousLine: target = row > 0 ? toRow(row - 1) : 0; break;
    case LineStart: target = rows_.start(row); break;
    case LineEnd:
        target = rows_.end(row);
        // On a wrapped row the caret stays on it, after its last character,
        // or, as in Qt's boxes, before the space where it wrapped, so that
        // what is typed next goes where the caret is seen.
        upstream = rows_.wrapsAt(row, target);
        if (upstream && target > rows_.start(row) && store_.at(target - 1) == u' ') {
            --target;
            upstream = false;
        }
        break;
    case NextPage:
        target = row + visibleRows() >= rows_.count() ? length() : toRow(row + visibleRows());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        break;
    case PreviousPage:
        target = row - visibleRows() < 0 ? 0 : toRow(row - visibleRows());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        break;
    case Start: target = 0; break;
    case End: target = length(); break;
    }
    const std::optional<std::int64_t> goal = editing_.goalX;
    moveCaret(target, move->select, upstream);
    if (keepsGoal)
        editing_.goalX = goal;
    else
        editing_.goalX.reset();
    if (move->select)
        offerPrimarySelection();
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    const std::int64_t start = editing_.selectionStart();
    const std::int64_t end = editing_.selectionEnd();
    const std::int64_t caret = editing_.caret();
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (handleMove(event)) {
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleteTo(editing_.previousWord(caret));
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteTo(editing_.nextWord(caret));
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // As Qt's boxes do: to the end of the line, or at its end, its break.
        const std::int64_t lineEnd = store_.lineEnd(store_.lineOf(caret));
        deleteTo(caret == lineEnd ? editing_.nextCharacter(caret) : lineEnd);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        deleteTo(previousCodePoint(caret));
    } else if (event->matches(QKeySequence::Delete)) {
        deleteTo(editing_.nextCharacter(caret));
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Enter and Shift+Enter break the line; with Ctrl or Alt, as in Qt's
        // boxes, the key is not the box's (in the send box it would send).
        userEdit(TextEditing::Kind::LineBreak, start, end, u"\n");
    } else if (const QString typed = event->text();
               !typed.isEmpty() && !Invisible(typed.front().unicode())
               && !(event->modifiers() & Qt::ControlModifier && !(event->modifiers() & Qt::AltModifier))) {
        userEdit(TextEditing::Kind::Typing, start, end, Units(typed));
    } else {
        event->ignore();
    }
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        userEdit(TextEditing::Kind::Typing, editing_.selectionStart(), editing_.selectionEnd(),
                 Units(event->commitString()));
    preedit_ = event->preeditString();
    preeditCursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = attribute.start;
    }
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The caret's line around the caret, not all of a line that may be megabytes long.
    const std::int64_t line = store_.lineOf(editing_.caret());
    const std::int64_t from = std::max(store_.lineStart(line), editing_.caret() - kSurrounding);
    const std::int64_t to = std::min(store_.lineEnd(line), editing_.caret() + kSurrounding);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return characterRect(editing_.caret()).translated(viewport()->pos());
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImSurroundingText: return textBetween(from, to);
    case Qt::ImCursorPosition: return ClampedInt(editing_.caret() - from);
    case Qt::ImAnchorPosition: return ClampedInt(std::clamp(editing_.anchor(), from, to) - from);
    case Qt::ImCurrentSelection:
        return textBetween(std::max(editing_.selectionStart(), from), std::min(editing_.selectionEnd(), to));
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- mouse

void TextView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    mouseAt_ = pressedAt_ = at;
    editing_.goalX.reset();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && !clipboard->text(QClipboard::Selection).isEmpty()) {
            moveCaret(positionAt(at), false);
            userEdit(TextEditing::Kind::Other, editing_.caret(), editing_.caret(),
                     LineBreaksOf(clipboard->text(QClipboard::Selection)));
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const std::int64_t position = positionAt(at);
    const std::int64_t row = rowAtY(at.y());
    // The end of a wrapped row is shown on it, not at the next row's start.
    const bool upstream = rows_.wrapsAt(row, position);
    if (doubleClicked_.isValid() && doubleClicked_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (at - doubleClickedAt_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
        doubleClicked_.invalidate();
        pressed_ = Pressed::SelectingRows;
        editing_.select(rows_.start(row), rows_.end(row));
        selectionMoved();
        return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier) && editing_.hasSelection() && position >= editing_.selectionStart()
        && position < editing_.selectionEnd()) {
        pressed_ = Pressed::MaybeDragging;
        return;
    }
    pressed_ = Pressed::Selecting;
    moveCaret(position, event->modifiers() & Qt::ShiftModifier, upstream);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    mouseAt_ = event->position().toPoint();
    if (pressed_ == Pressed::MaybeDragging) {
        if ((mouseAt_ - pressedAt_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
            startDrag();
        return;
    }
    if (pressed_ != Pressed::Selecting && pressed_ != Pressed::SelectingRows)
        return;
    if (viewport()->rect().contains(mouseAt_))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(kAutoScrollPeriodMs, this);
    moveCaret(positionAt(mouseAt_), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScroll_.stop();
    if (event->button() == Qt::LeftButton && pressed_ == Pressed::MaybeDragging)
        moveCaret(positionAt(event->position().toPoint()), false);
    if (event->button() == Qt::LeftButton)
        offerPrimarySelection();
    pressed_ = Pressed::Nothing;
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = editing_.wordAround(positionAt(event->position().toPoint()));
    editing_.select(from, to);
    selectionMoved();
    offerPrimarySelection();
    doubleClicked_.start();
    doubleClickedAt_ = event->position().toPoint();
    pressed_ = Pressed::Nothing;
}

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
    const QPoint inside(std::clamp(point.x(), 0, viewport()->width()), std::clamp(point.y(), 0, viewport()->height() - 1));
    moveCaret(positionAt(inside), true);
}

void TextView::startDrag()
{
    pressed_ = Pressed::Nothing;
    const std::int64_t from = editing_.selectionStart();
    const std::int64_t to = editing_.selectionEnd();
    auto* mime = new QMimeData;
    mime->setText(textBetween(from, to));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    droppedHere_ = false;
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another program: the text leaves this box.
    if (done == Qt::MoveAction && !droppedHere_)
        userEdit(TextEditing::Kind::Other, from, to, {});
}

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    dropAt_ = positionAt(event->position().toPoint());
    const bool ownSelection = event->source() == this && dropAt_ > editing_.selectionStart() && dropAt_ < editing_.selectionEnd();
    if (ownSelection) {
        event->ignore();
    } else {
        event->setDropAction(event->source() == this && !(event->modifiers() & Qt::ControlModifier) ? Qt::MoveAction
                                                                                                     : Qt::CopyAction);
        event->accept();
    }
    viewport()->update();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    dropAt_ = -1;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent* event)
{
    dropAt_ = -1;
    const std::int64_t at = positionAt(event->position().toPoint());
    const std::u16string text = LineBreaksOf(event->mimeData()->text());
    const bool moving = event->source() == this && !(event->modifiers() & Qt::ControlModifier);
    if (moving) {
        const std::int64_t from = editing_.selectionStart();
        const std::int64_t to = editing_.selectionEnd();
        if (at >= from && at <= to) {
            event->ignore();
            return;
        }
        // The text leaves its place first; a place after it moves up.
        userEdit(TextEditing::Kind::Other, from, to, {});
        const std::int64_t target = at > to ? at - (to - from) : at;
        userEdit(TextEditing::Kind::Other, target, target, text);
        editing_.select(target, target + std::int64_t(text.size()));
        droppedHere_ = true;
        event->setDropAction(Qt::MoveAction);
    } else {
        userEdit(TextEditing::Kind::Other, at, at, text);
        editing_.select(at, at + std::int64_t(text.size()));
        event->setDropAction(Qt::CopyAction);
    }
    selectionMoved();
    event->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool selected = editing_.hasSelection();
    QMenu menu(this);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto act) {
        QAction* action = menu.addAction(QCoreApplication::translate("QWidgetTextControl", text));
        connect(action, &QAction::triggered, this, act);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    if (undoEnabled_) {
        add("&Undo", QKeySequence::Undo, editing_.canUndo(), [this] { undo(); });
        add("&Redo", QKeySequence::Redo, editing_.canRedo(), [this] { redo(); });
        menu.addSeparator();
    }
    add("Cu&t", QKeySequence::Cut, selected, [this] { cut(); });
    add("&Copy", QKeySequence::Copy, selected, [this] { copy(); });
    add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(); });
    add("Delete", QKeySequence::UnknownKey, selected,
        [this] { userEdit(TextEditing::Kind::Deletion, editing_.selectionStart(), editing_.selectionEnd(), {}); });
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, length() > 0, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

// ---- caret blinking and scrolling while the mouse is held outside

void TextView::restartBlink()
{
    caretShown_ = hasFocus();
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && period > 0)
        blink_.start(period, this);
    else
        blink_.stop();
    viewport()->update();
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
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
    if (event->timerId() == autoScroll_.timerId()) {
        if (pressed_ == Pressed::Selecting || pressed_ == Pressed::SelectingRows)
            scrollTowards(mouseAt_);
        else
            autoScroll_.stop();
        return;
    }
    if (event->timerId() != blink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    viewport()->update(characterRect(editing_.caret()).adjusted(-1, 0, 1, 0));
}
