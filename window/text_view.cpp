// SPDX-License-Identifier: MIT
#include "text_view.h"

#include "accessible_text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>

#include <climits>
#include <cmath>

namespace {

// The blank edge around the text, as Qt's own text boxes have it.
constexpr int kMargin = 4;
// A tab takes this fixed width wherever it stands, not a jump to a tab stop; updateMetrics scales
// it by 64 into the store's width units, so a tab measures 80 * 64 = 5120.
constexpr std::int64_t kTabPixels = 80;

// Characters that have no glyph of their own: controls, which take no room,
// and the tab, which takes a fixed room.
bool Invisible(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit < 0xA0); }

// Views the QString's own UTF-16 storage without copying, so the view is valid only while that
// QString lives and stays unchanged.
std::u16string_view Units(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Copies UTF-16 units into a new QString; the cast works because char16_t and QChar are both
// single 16-bit units.
QString FromUnits(const std::u16string& units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Text from outside (a paste, a whole new text): CR LF, CR, LF and Qt's
// paragraph and line separators each make one line break.
std::u16string LineBreaksOf(const QString& text)
{
    // The result is never longer than the input: a CR LF pair shrinks to one unit and every other
    // unit maps to exactly one.
    std::u16string units;
    units.reserve(static_cast<std::size_t>(text.size()));
    const std::u16string_view in = Units(text);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t unit = in[i];
        // For example "a\r\nb\rc" becomes "a\nb\nc": the LF right after a CR is skipped, so the
        // pair gives one break, not two.
        if (unit == u'\r') {
            units.push_back(u'\n');
            // The bounds check comes first so a CR as the last unit does not read past the end.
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

// Widths are kept in 1/64 pixel units; for example 320 becomes 5.0 pixels.
qreal Pixels(std::int64_t width) { return qreal(width) / 64.0; }

// A line break is neither a space nor a word unit, so both word scans stop at it and never cross
// lines.
bool IsSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == 0xA0; }
bool IsWordUnit(char16_t unit) { return !IsSpace(unit) && unit != u'\n'; }

// A scroll bar that repaints only when what it shows moves: a box that
// grows by a few lines a tick changes the bar's range every tick, while its
// handle, already at its least size and at the end, stays put. Qt's Fusion
// style fills the bar with a gradient, work it hands to other threads and
// waits for, so each needless repaint wakes the program several times.
class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    // It paints all of its place, so what lies behind it (the frame around
    // the boxes, costly too) need not be painted with it. The style clears
    // that when it polishes a widget, so it is said again after.
    bool event(QEvent* event) override
    {
        // The base handles the event first, because polishing is what resets the attribute;
        // setting it afterwards keeps it in force.
        const bool handled = QScrollBar::event(event);
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            setAttribute(Qt::WA_OpaquePaintEvent);
        return handled;
    }

    // Only value, range and step changes are filtered, and for them the base's own handling, which
    // repaints, is skipped; every other change goes to the base as before.
    void sliderChange(SliderChange change) override
    {
        // Example: a range growing from 0..500 to 0..503 with a handle already at its least size
        // and the value at the end leaves the handle rectangle as it was, so no repaint follows.
        if (change != SliderValueChange && change != SliderRangeChange && change != SliderStepsChange)
            return QScrollBar::sliderChange(change);
        // While held, the change is only noted; release checks once for all of them.
        if (!held_)
            showChange();
    }

public:
    // While held, range and value may pass through states never shown (a
    // range grown before the value follows it to the end).
    void hold() { held_ = true; }
    // Clears the hold and compares once, so the final state is painted only if the handle or
    // enabled state differs from what is on screen.
    void release()
    {
        held_ = false;
        showChange();
    }

protected:

    // Records what was actually painted, so showChange compares with the screen and not with the
    // bar's previous state.
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        shownHandle_ = handle();
        shownEnabled_ = isEnabled();
    }

private:
    // Repaints only when the handle rectangle or the enabled state differs from the last paint.
    void showChange()
    {
        if (handle() != shownHandle_ || isEnabled() != shownEnabled_)
            update();
    }

    // Computes the handle rectangle through the style, as painting would place it.
    QRect handle() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    }

    // Starts empty, so the first real handle compares as different and gets painted.
    QRect shownHandle_;
    bool shownEnabled_ = true;
    bool held_ = false;
};

} // namespace

// The store starts with a measure giving every unit zero width; updateMetrics at the end puts in
// the font's widths, and it must run after the scroll bars are installed because it calls
// updateScrollBars.
TextView::TextView(Lines lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines), store_([](char16_t) { return 0; })
{
    InstallAccessibleTextView();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // These replacements must stay QuietScrollBar: append casts the bars to that type to hold and
    // release them.
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal));
    // The vertical bar always shows, and the horizontal one only in run-on mode, where lines may
    // pass the width; so whether a bar shows never depends on the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(lines_ == Lines::Wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    updateMetrics();
}

// ---- rows

std::int64_t TextView::rowCount() const
{
    // In wrap mode rowStarts_ holds one start per row; in run-on mode every stored line is one
    // row.
    return lines_ == Lines::Wrap ? std::int64_t(rowStarts_.size()) : store_.lineCount();
}

std::int64_t TextView::rowStart(std::int64_t row) const
{
    // The row must lie in [0, rowCount()): the wrap table is indexed without a check.
    return lines_ == Lines::Wrap ? rowStarts_[std::size_t(row)] : store_.lineStart(row);
}

std::int64_t TextView::rowEnd(std::int64_t row) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineEnd(row);
    // A wrapped row ends where the next row starts, or at the text's end for the last row.
    const std::int64_t next = row + 1 < rowCount() ? rowStarts_[std::size_t(row + 1)] : store_.size();
    // When the unit before that is a line break the row ends before it. Example: "ab\ncd" has
    // starts {0, 3}; row 0 gets next 3, at(2) is a break, so it ends at 2. The first test keeps an
    // empty row from looking back at the previous row's break.
    return next > rowStart(row) && store_.at(next - 1) == u'\n' ? next - 1 : next;
}

// The end of a row whose start is known: a short row is found by looking
// for its line break.
std::int64_t TextView::rowEndFrom(std::int64_t row, std::int64_t start) const
{
    if (lines_ == Lines::Wrap)
        return rowEnd(row);
    // A negative answer from nextBreak sends the lookup to the store's lineEnd for the row.
    const std::int64_t end = store_.nextBreak(start, 1024);
    return end >= 0 ? end : store_.lineEnd(row);
}

std::int64_t TextView::rowOf(std::int64_t position) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineOf(position);
    // upper_bound finds the first row starting after position, and the row before it holds it.
    // Example: starts {0, 3, 7} and position 3 give index 2, so row 1: a position on a wrap point
    // belongs to the later row.
    return std::int64_t(std::upper_bound(rowStarts_.begin(), rowStarts_.end(), position) - rowStarts_.begin()) - 1;
}

// The rows of the lines in [from, to): from starts a line, to ends one.
// A row ends where the next character would pass the box's width: after the
// last space that fits, or where there is none, at that character.
std::vector<std::int64_t> TextView::wrapRows(std::int64_t from, std::int64_t to) const
{
    // The room is in the same 1/64 pixel units as each advance; a textWidth of 300 gives 19200.
    const std::int64_t room = std::int64_t(textWidth()) * 64;
    // from starts a line, so it always starts the first row.
    std::vector<std::int64_t> rows{from};
    std::int64_t position = from;
    std::int64_t rowBegin = from;
    std::int64_t used = 0;
    // afterSpace is the position just past the last space on the current row, or -1 while the row
    // has none.
    std::int64_t afterSpace = -1;
    std::int64_t usedAtSpace = 0;
    // position tracks the absolute index of the unit being scanned, since the callback only
    // receives the unit.
    store_.scan(from, to, [&](char16_t unit) {
        if (unit == u'\n') {
            rowBegin = position + 1;
            rows.push_back(rowBegin);
            used = 0;
            afterSpace = -1;
        } else {
            const std::int64_t step = store_.advance(unit);
            // position > rowBegin keeps at least one unit on every row, so a character wider than
            // the whole box takes a row of its own instead of making empty rows.
            if (used + step > room && position > rowBegin) {
                // The units after the last space move to the new row, so their width carries over.
                // Example in pixels, room 10, each unit 3: "a","b"," " reach 9 with afterSpace 3
                // and usedAtSpace 9; "c" would make 12, so the row breaks at 3 and used becomes 0,
                // then 3 after "c".
                if (afterSpace > rowBegin) {
                    rowBegin = afterSpace;
                    used -= usedAtSpace;
                } else {
                    // No space on this row: the break falls right before the unit that overflows,
                    // which starts the new row alone.
                    rowBegin = position;
                    used = 0;
                }
                rows.push_back(rowBegin);
                // usedAtSpace is read only while afterSpace lies past rowBegin, so clearing
                // afterSpace is enough.
                afterSpace = -1;
            }
            used += step;
            // Only a plain space offers a break; a tab or a no-break space never does.
            if (unit == u' ') {
                afterSpace = position + 1;
                usedAtSpace = used;
            }
        }
        ++position;
    });
    return rows;
}

void TextView::rewrapAll()
{
    // Run-on mode keeps no row table: its rows are the store's lines.
    if (lines_ == Lines::Wrap)
        rowStarts_ = wrapRows(0, store_.size());
}

// ---- text

QString TextView::text() const
{
    QString text;
    // One extra unit per line leaves room for the CR that each break gains below.
    text.reserve(qsizetype(store_.size() + store_.lineCount()));
    // text() writes each break as CR LF, while textBetween returns the stored LF breaks.
    store_.scan(0, store_.size(), [&text](char16_t unit) {
        if (unit == u'\n')
            text += QLatin1String("\r\n");
        else
            text += QChar(unit);
    });
    return text;
}

QString TextView::textBetween(std::int64_t from, std::int64_t to) const
{
    // Both ends are clamped to [0, length()]; the result keeps the store's LF breaks.
    return FromUnits(store_.text(std::clamp<std::int64_t>(from, 0, length()), std::clamp<std::int64_t>(to, 0, length())));
}

void TextView::setText(const QString& text)
{
    // Worked out before the store is cleared, so setting empty text on an empty view emits no
    // textChanged.
    const bool changed = store_.size() > 0 || !text.isEmpty();
    store_.clear();
    store_.insert(0, LineBreaksOf(text));
    rewrapAll();
    // A new text resets caret, selection, goal column and both histories, so setText can never be
    // undone.
    caret_ = anchor_ = 0;
    goalX_ = -1;
    undo_.clear();
    redo_.clear();
    // The ranges are fitted to the new text before the values are set, or setValue would be
    // bounded by the old ranges.
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // One TextUpdated event stands for the whole new text instead of insert and remove events.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
    if (changed)
        emit textChanged();
}

// Empty text returns early, so no events or textChanged are sent for it.
void TextView::append(std::u16string_view text)
{
    if (text.empty())
        return;
    auto* vertical = static_cast<QuietScrollBar*>(verticalScrollBar());
    auto* horizontal = static_cast<QuietScrollBar*>(horizontalScrollBar());
    // Read before the change: a view that showed the end follows the new text. Example: value 40
    // of maximum 40, three new rows make the maximum 43 and the value is set to 43.
    const bool showedEnd = vertical->value() == vertical->maximum();
    // Holding both bars hides the state between the range growing and the value following it;
    // release repaints once at most.
    vertical->hold();
    horizontal->hold();
    // Not undoable: appended text never enters the undo history and does not clear redo.
    change(store_.size(), store_.size(), text, false);
    if (showedEnd)
        vertical->setValue(vertical->maximum());
    vertical->release();
    horizontal->release();
}

// Every change of the text goes through here: the store, the rows, the
// caret and anchor behind the change, the undo history, and the news.
void TextView::change(std::int64_t from, std::int64_t to, std::u16string_view text, bool undoable)
{
    // The changed span is widened to whole lines and measured in the old text, before the store
    // changes, since those lines' rows are wrapped again below.
    const std::int64_t firstLine = store_.lineOf(from);
    const std::int64_t changedStart = store_.lineStart(firstLine);
    const std::int64_t changedEnd = store_.lineEnd(store_.lineOf(to));
    // Example: replacing [5, 8) with "ab" gives delta 2 - 3 = -1.
    const std::int64_t delta = std::int64_t(text.size()) - (to - from);
    // Read before removal and only when accessibility is active, since only the remove event needs
    // it.
    const QString removedText = QAccessible::isActive() && to > from ? textBetween(from, to) : QString();
    if (undoable && undoEnabled_) {
        // Merge example: typing "h" at 10 and then "i" at 11 gives last->at 10 plus one inserted
        // unit, which equals 11, so the step becomes "hi"; a line break, a removal or a jump
        // elsewhere starts a new step.
        Edit edit{from, store_.text(from, to), std::u16string(text)};
        Edit* last = undo_.empty() ? nullptr : &undo_.back();
        // Typing runs into one step, as in any text box.
        if (last && edit.removed.empty() && text.size() == 1 && text[0] != u'\n' && last->removed.empty()
            && last->at + std::int64_t(last->inserted.size()) == from)
            last->inserted += edit.inserted;
        else
            undo_.push_back(std::move(edit));
        // Any new undoable edit drops the redo history.
        redo_.clear();
    }

    // The removal comes first so the insertion lands at from in the shortened text.
    store_.remove(from, to);
    store_.insert(from, text);

    if (lines_ == Lines::Wrap) {
        // first is the first row of the first changed line; last is the first row starting past
        // the changed lines' old end.
        const auto first = std::lower_bound(rowStarts_.begin(), rowStarts_.end(), changedStart);
        const auto last = std::upper_bound(first, rowStarts_.end(), changedEnd);
        // The later rows are shifted before erase and insert, which would invalidate last; a row
        // at 50 moves to 49 when delta is -1.
        for (auto after = last; after != rowStarts_.end(); ++after)
            *after += delta;
        // The changed lines now end at changedEnd + delta, and only they are wrapped again.
        const std::vector<std::int64_t> rows = wrapRows(changedStart, changedEnd + delta);
        const auto at = rowStarts_.erase(first, last);
        rowStarts_.insert(at, rows.begin(), rows.end());
    }

    // What stood after the change moves with it; a caret right where text
    // is inserted stays in front of it, as one at the end stays when text
    // arrives.
    const auto follow = [&](std::int64_t position) {
        // Example with from 5, to 8, delta -1: 9 becomes 8, 8 becomes 7, 6 becomes 5. With an
        // insertion of two units at 5, a position at 5 stays 5 and 6 becomes 8.
        if (position > to || (position == to && to > from))
            return position + delta;
        return position > from ? from : position;
    };
    caret_ = follow(caret_);
    anchor_ = follow(anchor_);
    updateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        if (to > from) {
            // Accessibility offsets are int, so positions past INT_MAX are capped there.
            QAccessibleTextRemoveEvent removed(this, int(std::min<std::int64_t>(from, INT_MAX)), removedText);
            QAccessible::updateAccessibility(&removed);
        }
        QAccessibleTextInsertEvent inserted(this, int(std::min<std::int64_t>(from, INT_MAX)),
                                            QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())));
        QAccessible::updateAccessibility(&inserted);
    }
    // Emitted for every change, undoable or not.
    emit textChanged();
}

// After the change the caret collapses to just past the inserted text, overriding where follow put
// it; the goal column is dropped and blinking restarts, so the caret shows solid while typing.
void TextView::userEdit(std::int64_t from, std::int64_t to, std::u16string_view text)
{
    change(from, to, text, true);
    caret_ = anchor_ = from + std::int64_t(text.size());
    goalX_ = -1;
    ensureVisible(caret_);
    notifyCaret();
    restartBlink();
}

void TextView::replace(std::int64_t from, std::int64_t to, const QString& text)
{
    // to is clamped to at least from, so a reversed range becomes a pure insertion: replace(10, 4,
    // "x") in a 20-unit text inserts at 10.
    from = std::clamp<std::int64_t>(from, 0, length());
    to = std::clamp<std::int64_t>(to, from, length());
    userEdit(from, to, LineBreaksOf(text));
}

// ---- caret and selection

void TextView::setSelection(std::int64_t anchor, std::int64_t position)
{
    // Both ends are clamped on their own, so the anchor may lie after the caret.
    anchor_ = std::clamp<std::int64_t>(anchor, 0, length());
    caret_ = std::clamp<std::int64_t>(position, 0, length());
    goalX_ = -1;
    ensureVisible(caret_);
    viewport()->update();
    notifyCaret();
    restartBlink();
}

// With select the anchor stays, so the selection runs from it to the new caret; goalX_ is left for
// the callers to keep or drop.
void TextView::moveCaret(std::int64_t position, bool select)
{
    caret_ = std::clamp<std::int64_t>(position, 0, length());
    if (!select)
        anchor_ = caret_;
    ensureVisible(caret_);
    viewport()->update();
    notifyCaret();
    restartBlink();
}

// Nothing is built or sent while no accessibility client is active.
void TextView::notifyCaret()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, int(std::min<std::int64_t>(caret_, INT_MAX)));
    QAccessible::updateAccessibility(&moved);
    // The selection event takes its ends in order, whichever side the caret is on.
    const std::int64_t start = std::min(caret_, anchor_);
    const std::int64_t end = std::max(caret_, anchor_);
    QAccessibleTextSelectionEvent selected(this, int(std::min<std::int64_t>(start, INT_MAX)),
                                           int(std::min<std::int64_t>(end, INT_MAX)));
    QAccessible::updateAccessibility(&selected);
}

// Skips the rest of the current word and then the spaces after it, stopping at the next word or a
// line break. Example: in "foo  bar" from 0, "f", "o", "o" and both spaces pass, "b" stops it,
// giving 5.
std::int64_t TextView::wordEnd(std::int64_t from) const
{
    bool inWord = true;
    return from + store_.scan(from, length(), [&inWord](char16_t unit) {
               if (inWord && !IsWordUnit(unit))
                   inWord = false;
               return inWord || IsSpace(unit);
           });
}

// Mirrors wordEnd backwards: spaces before from are passed first, then the word. Example: in "foo
// bar", from 8 gives 5 and from 5 gives 0.
std::int64_t TextView::wordStart(std::int64_t from) const
{
    bool inSpace = true;
    return from - store_.scanBack(from, [&inSpace](char16_t unit) {
               if (inSpace && !IsSpace(unit))
                   inSpace = false;
               return inSpace || IsWordUnit(unit);
           });
}

void TextView::selectAll()
{
    // Anchor at the start and caret at the end, so a following Shift move shrinks the selection
    // from the end.
    anchor_ = 0;
    caret_ = length();
    viewport()->update();
    notifyCaret();
}

void TextView::copy() const
{
    // The clipboard gets the stored LF line breaks.
    if (caret_ != anchor_)
        QGuiApplication::clipboard()->setText(textBetween(std::min(caret_, anchor_), std::max(caret_, anchor_)));
}

void TextView::cut()
{
    if (caret_ == anchor_)
        return;
    // The text is copied before the edit removes it.
    copy();
    userEdit(std::min(caret_, anchor_), std::max(caret_, anchor_), {});
}

void TextView::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    // An empty clipboard does nothing, so pasting it never deletes a selection.
    if (!pasted.isEmpty())
        userEdit(std::min(caret_, anchor_), std::max(caret_, anchor_), LineBreaksOf(pasted));
}

void TextView::undo() { replay(undo_, redo_, false); }

void TextView::redo() { replay(redo_, undo_, true); }

// Takes the last edit of one history, makes it again forwards (redo) or
// backwards (undo), and moves it to the other history.
void TextView::replay(std::vector<Edit>& from, std::vector<Edit>& to, bool forwards)
{
    // An empty history does nothing.
    if (from.empty())
        return;
    Edit edit = std::move(from.back());
    from.pop_back();
    // Example: undoing {at 10, removed "abc", inserted "x"} calls change(10, 11, "abc") and puts
    // the caret at 13; redoing it calls change(10, 13, "x") with the caret at 11.
    const std::u16string& gone = forwards ? edit.removed : edit.inserted;
    const std::u16string& made = forwards ? edit.inserted : edit.removed;
    // Not undoable, so replaying touches neither history; the edit moves whole to the other one.
    change(edit.at, edit.at + std::int64_t(gone.size()), made, false);
    caret_ = anchor_ = edit.at + std::int64_t(made.size());
    ensureVisible(caret_);
    to.push_back(std::move(edit));
}

// ---- geometry

void TextView::updateMetrics()
{
    const QFontMetricsF metrics(font());
    // At least 1, as visibleRows and positionAt divide by it.
    lineHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
    ascent_ = int(metrics.ascent());
    const std::int64_t tab = kTabPixels * 64;
    // The metrics are captured by value, so the measure stays valid after this call returns.
    store_.setMeasure([metrics, tab](char16_t unit) -> std::int32_t {
        if (unit == u'\t')
            return std::int32_t(tab);
        // Low surrogates take no room, and a high surrogate is measured as the replacement
        // character, so a surrogate pair takes one replacement glyph's width.
        if (Invisible(unit) || (unit >= 0xDC00 && unit < 0xE000))
            return 0;
        const QChar character = unit >= 0xD800 && unit < 0xDC00 ? QChar(QChar::ReplacementCharacter) : QChar(unit);
        // Rounded to whole 1/64 pixels, the store's width unit.
        return std::int32_t(std::lround(metrics.horizontalAdvance(character) * 64));
    });
    // New widths change the wrap points and the widest line, so rows and ranges are redone.
    rewrapAll();
    updateScrollBars();
}

// At least 1, so wrapping has room even in a collapsed viewport.
int TextView::textWidth() const { return std::max(1, viewport()->width() - 2 * kMargin - 1); }

// Whole rows only: height 108 with lineHeight 20 gives (108 - 8) / 20 = 5.
int TextView::visibleRows() const { return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_); }

// The horizontal value counts steps, each pixelsPerStep_ pixels wide.
std::int64_t TextView::leftPixels() const { return std::int64_t(horizontalScrollBar()->value()) * pixelsPerStep_; }

// The ranges follow the text. Their change is kept from the scroll area:
// it would lay the bars out again at every tick and so repaint both, though
// whether a bar shows never depends on its range here.
void TextView::updateScrollBars()
{
    const int rows = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
    const QSignalBlocker quietVertical(vertical);
    // The value is the top row: 100 rows with 25 visible give a range of 0..75.
    vertical->setRange(0, int(std::clamp<std::int64_t>(rowCount() - rows, 0, INT_MAX)));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    // A wrapped view never scrolls sideways, so its horizontal bar keeps its range.
    if (lines_ == Lines::Wrap)
        return;
    // Rounded up to whole pixels, plus both margins and one pixel: a widest line of 64001 gives
    // 1001 + 9 = 1010.
    const std::int64_t widest = (store_.widestLine() + 63) / 64 + 2 * kMargin + 1;
    const std::int64_t beyond = std::max<std::int64_t>(0, widest - viewport()->width());
    // Scroll values are int, so once the overflow passes 2^30 pixels each step covers more: 3 *
    // 2^30 gives 4 pixels a step.
    pixelsPerStep_ = 1 + beyond / (std::int64_t(1) << 30);
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker quietHorizontal(horizontal);
    horizontal->setRange(0, int(beyond / pixelsPerStep_));
    horizontal->setPageStep(int(std::max<std::int64_t>(1, viewport()->width() / pixelsPerStep_)));
    horizontal->setSingleStep(int(std::max<std::int64_t>(1, 20 / pixelsPerStep_)));
}

// Returns the caret's box in viewport coordinates; at the text's end it is 1 pixel wide. Example:
// 3200 width units from the row start with no scrolling give x = 50 + 4 = 54.
QRect TextView::characterRect(std::int64_t position) const
{
    position = std::clamp<std::int64_t>(position, 0, length());
    const std::int64_t row = rowOf(position);
    const std::int64_t x = store_.width(rowStart(row), position) / 64 - leftPixels() + kMargin;
    const std::int64_t y = (row - verticalScrollBar()->value()) * lineHeight_ + kMargin;
    const int width = position < length() ? int(store_.advance(store_.at(position)) / 64) : 1;
    // Clamped to half the int range so later QRect arithmetic cannot overflow.
    return QRect(int(std::clamp<std::int64_t>(x, INT_MIN / 2, INT_MAX / 2)), int(std::clamp<std::int64_t>(y, INT_MIN / 2, INT_MAX / 2)),
                 std::max(1, width), lineHeight_);
}

std::int64_t TextView::positionAt(QPoint point) const
{
    // The row under the point is clamped into the text, so a click below the last row lands on it.
    const std::int64_t row = std::clamp<std::int64_t>(verticalScrollBar()->value() + (point.y() - kMargin) / lineHeight_, 0,
                                          rowCount() - 1);
    // Pixels left of the text clamp to 0, then are scaled to width units.
    const std::int64_t x = std::max<std::int64_t>(0, point.x() - kMargin + leftPixels()) * 64;
    return store_.positionAt(rowStart(row), rowEnd(row), x, true);
}

// Scrolls vertically just enough to bring the row in.
void TextView::ensureVisible(std::int64_t position)
{
    const std::int64_t row = rowOf(position);
    QScrollBar* vertical = verticalScrollBar();
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visibleRows())
        vertical->setValue(int(std::min<std::int64_t>(row - visibleRows() + 1, INT_MAX)));
    // A wrapped row always fits the width, so there is nothing to scroll sideways.
    if (lines_ == Lines::Wrap)
        return;
    const std::int64_t x = store_.width(rowStart(row), position) / 64;
    const std::int64_t left = leftPixels();
    const std::int64_t room = textWidth();
    // Horizontally the caret lands a third of the width inside. Example: room 300, left 100 and x
    // 500 set the left edge to 300, putting the caret 200 pixels in; x 50 sets it to 0.
    if (x < left)
        horizontalScrollBar()->setValue(int(std::max<std::int64_t>(0, x - room / 3) / pixelsPerStep_));
    else if (x > left + room)
        horizontalScrollBar()->setValue(int((x - room + room / 3) / pixelsPerStep_));
}

// The wrap width follows the viewport, so a resize wraps the rows again.
void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    rewrapAll();
    updateScrollBars();
}

// Repaints instead of moving pixels: paintEvent reads positions straight from the scroll values.
void TextView::scrollContentsBy(int, int) { viewport()->update(); }

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes every width and the line height.
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

// ---- painting

// Draws the characters [from, to) of one row from x on, leaving out those
// without a glyph, which the widths have accounted for.
void TextView::drawRun(QPainter& painter, std::int64_t from, std::int64_t to, qreal x, int baseline) const
{
    // Neighbouring glyphs are gathered and drawn in one call; runX is where the current run
    // starts.
    QString run;
    qreal runX = x;
    const auto flush = [&] {
        if (!run.isEmpty())
            painter.drawText(QPointF(runX, baseline), run);
        run.clear();
    };
    store_.scan(from, to, [&](char16_t unit) {
        const qreal step = Pixels(store_.advance(unit));
        // An invisible unit ends the run, and the next one starts past its width. Example: in
        // "ab\tc", "ab" is drawn at x and "c" at x plus the widths of "a" and "b" plus 80.
        if (Invisible(unit)) {
            flush();
            runX = x + step;
        } else {
            run += QChar(unit);
        }
        x += step;
    });
    // Draws whatever run is left after the last unit.
    flush();
}

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor textColor = palette().color(group, QPalette::Text);
    const QColor selectedText = palette().color(group, QPalette::HighlightedText);
    const QBrush highlight = palette().brush(group, QPalette::Highlight);
    const std::int64_t selectionStart = std::min(caret_, anchor_);
    const std::int64_t selectionEnd = std::max(caret_, anchor_);
    const std::int64_t left = leftPixels();
    const std::int64_t right = left + viewport()->width();
    const std::int64_t top = verticalScrollBar()->value();
    // Only the rows in the damaged rectangle are painted: a top edge of 44 with lineHeight 20
    // gives (44 - 4) / 20 = 2.
    const int firstShown = std::max(0, (event->rect().top() - kMargin) / lineHeight_);
    const int lastShown = (event->rect().bottom() - kMargin) / lineHeight_;
    // -1 while the caret is in its hidden phase, so no row matches.
    const std::int64_t caretRow = caretShown_ ? rowOf(caret_) : -1;

    // next carries each following row's start, so run-on rows don't look up lineStart one by one.
    std::int64_t next = top + firstShown < rowCount() ? rowStart(top + firstShown) : 0;
    for (std::int64_t row = top + firstShown; row <= top + lastShown && row < rowCount(); ++row) {
        const int y = int(row - top) * lineHeight_ + kMargin;
        const std::int64_t start = next;
        const std::int64_t end = rowEndFrom(row, start);
        // In run-on mode the next line starts one past this one's break.
        next = lines_ == Lines::Wrap ? (row + 1 < rowCount() ? rowStart(row + 1) : 0) : end + 1;
        // Only the part of the row between the left and right edges.
        const std::int64_t from = store_.positionAt(start, end, left * 64, false);
        // One unit past the right edge plus 64 pixels of slack, so a glyph only partly in view is
        // still drawn.
        const std::int64_t to = std::min(end, store_.positionAt(from, end, (right - left) * 64 + 64 * 64, false) + 1);
        const qreal x0 = Pixels(store_.width(start, from)) - qreal(left) + kMargin;
        const int baseline = y + ascent_;

        // The selection is clipped to the drawn part of the row.
        const std::int64_t pickFrom = std::clamp(selectionStart, from, to);
        const std::int64_t pickTo = std::clamp(selectionEnd, from, to);
        const qreal pickX = x0 + Pixels(store_.width(from, pickFrom));
        const qreal pickEndX = pickX + Pixels(store_.width(pickFrom, pickTo));
        painter.setPen(textColor);
        if (pickFrom == pickTo) {
            drawRun(painter, from, to, x0, baseline);
        } else {
            // A selection that goes on past the line's end shows a space's
            // width there, as Qt's boxes do.
            const qreal lineBreak = selectionEnd > end && to == end ? Pixels(store_.advance(u' ')) : 0;
            painter.fillRect(QRectF(pickX, y, pickEndX - pickX + lineBreak, lineHeight_), highlight);
            drawRun(painter, from, pickFrom, x0, baseline);
            painter.setPen(selectedText);
            drawRun(painter, pickFrom, pickTo, pickX, baseline);
            painter.setPen(textColor);
            drawRun(painter, pickTo, to, pickEndX, baseline);
        }
        // The caret is a 1-pixel bar at the width from the row's start.
        if (row == caretRow) {
            const qreal caretX = Pixels(store_.width(start, caret_)) - qreal(left) + kMargin;
            painter.fillRect(QRectF(caretX, y, 1, lineHeight_), textColor);
        }
    }
}

// ---- keyboard

bool TextView::handleMove(QKeyEvent* event)
{
    // Each standard key maps to a place and to whether the selection grows; the last matching
    // entry wins.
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

    const std::int64_t row = rowOf(caret_);
    // goalX_ keeps the pixel column across vertical moves, so passing a short row returns to the
    // column on the next long one.
    const auto toRow = [&](std::int64_t target) {
        target = std::clamp<std::int64_t>(target, 0, rowCount() - 1);
        if (goalX_ < 0)
            goalX_ = store_.width(rowStart(row), caret_);
        return store_.positionAt(rowStart(target), rowEnd(target), goalX_, true);
    };
    const bool keepsGoal = move->where == NextLine || move->where == PreviousLine || move->where == NextPage
        || move->where == PreviousPage;
    // A plain Left or Right with a selection jumps to its edge instead of moving one unit.
    const bool collapse = !move->select && caret_ != anchor_;
    std::int64_t target = caret_;
    switch (move->where) {
    // caret_ + 1 may pass the end; moveCaret clamps it. Moves go by UTF-16 unit, so a surrogate
    // pair takes two presses.
    case NextChar: target = collapse ? std::max(caret_, anchor_) : caret_ + 1; break;
    case PreviousChar: target = collapse ? std::min(caret_, anchor_) : caret_ - 1; break;
    case NextWord: target = wordEnd(caret_); break;
    case PreviousWord: target = wordStart(caret_); break;
    case NextLine: target = toRow(row + 1); break;
    case PreviousLine: target = toRow(row - 1); break;
    case LineStart: target = rowStart(row); break;
    case LineEnd: target = rowEnd(row); break;
    case NextPage:
        // Past the last page the caret goes to the text's end; the scroll value is bounded by the
        // bar's range.
        target = row + visibleRows() >= rowCount() ? length() : toRow(row + visibleRows());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        break;
    case PreviousPage:
        target = row - visibleRows() < 0 ? 0 : toRow(row - visibleRows());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        break;
    case Start: target = 0; break;
    case End: target = length(); break;
    }
    // Every other move drops the remembered column.
    if (!keepsGoal)
        goalX_ = -1;
    moveCaret(target, move->select);
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    const std::int64_t start = std::min(caret_, anchor_);
    const std::int64_t end = std::max(caret_, anchor_);
    // Shortcuts are tried before typed text, so Ctrl+C copies instead of being inserted.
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
        userEdit(start == end ? wordStart(caret_) : start, end, {});
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        userEdit(start, start == end ? wordEnd(caret_) : end, {});
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        // With nothing selected one unit before the caret is removed; at position 0 nothing is.
        if (start != end || start > 0)
            userEdit(start == end ? start - 1 : start, end, {});
    } else if (event->matches(QKeySequence::Delete)) {
        if (start != end || end < length())
            userEdit(start, start == end ? end + 1 : end, {});
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A single LF, which by the merge rule always starts its own undo step.
        userEdit(start, end, u"\n");
    } else if (const QString typed = event->text();
               !typed.isEmpty() && !Invisible(typed.front().unicode())
               && !(event->modifiers() & Qt::ControlModifier && !(event->modifiers() & Qt::AltModifier))) {
        // Ctrl with Alt still types, as keyboards whose AltGr is reported as Ctrl+Alt need.
        userEdit(start, end, Units(typed));
    } else {
        // Ignored so the parent widget gets keys left unused here.
        event->ignore();
    }
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is inserted; preedit text is not shown.
    if (!event->commitString().isEmpty())
        userEdit(std::min(caret_, anchor_), std::max(caret_, anchor_), Units(event->commitString()));
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    // The caret box is moved from viewport to widget coordinates.
    case Qt::ImCursorRectangle: return characterRect(caret_).translated(viewport()->pos());
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- mouse

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    goalX_ = -1;
    // Shift extends the selection from the anchor.
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        goalX_ = -1;
        moveCaret(positionAt(event->position().toPoint()), true);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::int64_t position = positionAt(event->position().toPoint());
    // The anchor goes back over word units and the caret forward: clicking at 5 in "foo bar"
    // selects 4..7.
    anchor_ = position - store_.scanBack(position, IsWordUnit);
    moveCaret(position + store_.scan(position, length(), IsWordUnit), true);
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool selected = caret_ != anchor_;
    QMenu menu(this);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto act) {
        // The QWidgetTextControl context lets Qt's own translations of these standard words apply.
        QAction* action = menu.addAction(QCoreApplication::translate("QWidgetTextControl", text));
        connect(action, &QAction::triggered, this, act);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    if (undoEnabled_) {
        add("&Undo", QKeySequence::Undo, !undo_.empty(), [this] { undo(); });
        add("&Redo", QKeySequence::Redo, !redo_.empty(), [this] { redo(); });
        menu.addSeparator();
    }
    add("Cu&t", QKeySequence::Cut, selected, [this] { cut(); });
    add("&Copy", QKeySequence::Copy, selected, [this] { copy(); });
    add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(); });
    // Delete has no shortcut of its own.
    add("Delete", QKeySequence::UnknownKey, selected,
        [this] { userEdit(std::min(caret_, anchor_), std::max(caret_, anchor_), {}); });
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, length() > 0, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

// ---- caret blinking

void TextView::restartBlink()
{
    // The caret shows at once; each phase lasts half the flash time, and a flash time of 0 means
    // no blinking.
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
    // Other timers go to the base.
    if (event->timerId() != blink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    // Only the caret's box, widened a pixel each side, is repainted.
    viewport()->update(characterRect(caret_).adjusted(-1, 0, 1, 0));
}
