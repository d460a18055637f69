// SPDX-License-Identifier: MIT
#include "text_control.h"

#include "text_units.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QWidget>

namespace {

// Text from outside (a paste, a drop, a whole new text): CR LF, CR, LF and
// Qt's paragraph and line separators each make one line break.
std::u16string LineBreaksOf(const QString& text)
{
    // The result is never longer than the input, because a CR LF pair gives one unit and every
    // other unit gives one. For example, "a\r\nb\rc" (6 units) becomes "a\nb\nc" (5 units).
    std::u16string units;
    units.reserve(static_cast<std::size_t>(text.size()));
    const std::u16string_view in = Units(text);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t unit = in[i];
        if (unit == u'\r') {
            units.push_back(u'\n');
            // The LF of a CR LF pair is skipped so the pair makes one break; the bound check keeps
            // a CR at the very end from reading past the text.
            if (i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
        } else if (unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator) {
            units.push_back(u'\n');
        } else {
            units.push_back(unit);
        }
    }
    return units;
}

// Uses the platform's start-drag distance, both to tell a triple click from two separate clicks
// and to tell a drag from a press that stays put. With a distance of 10, a move of (4,5) is near
// enough (9) and (6,5) is not (11).
bool NearEnough(QPoint a, QPoint b) { return (a - b).manhattanLength() < QGuiApplication::styleHints()->startDragDistance(); }

} // namespace

// editing_ is built from store_ and clusters_, and members are constructed in their declaration
// order rather than in this list's order, so those two must be declared before editing_ in the
// class.
TextControl::TextControl(const TextGeometry& geometry, QWidget* widget)
    : QObject(widget), geometry_(geometry), widget_(widget), store_([](char16_t) { return 0; }),
      editing_(store_, clusters_)
{
}

// ---- the text

QString TextControl::text(std::int64_t from, std::int64_t to) const
{
    // Both ends are clamped into 0..size, so positions past either end read as the nearest end.
    return FromUnits(store_.text(std::clamp<std::int64_t>(from, 0, store_.size()),
                                 std::clamp<std::int64_t>(to, 0, store_.size())));
}

// Returns whether the text, after its line breaks are made one kind, differs from what was held.
// The || stops at a length difference, so units[same++] is only read when both lengths match and
// stays in range. The scan walks the store with the running index same and counts as unchanged
// only when it returns the store's size.
bool TextControl::setText(const QString& text)
{
    const std::u16string units = LineBreaksOf(text);
    std::size_t same = 0;
    const bool changed = store_.size() != std::int64_t(units.size())
        || store_.scan(0, store_.size(), [&](char16_t unit) { return unit == units[same++]; }) != store_.size();
    // The text is replaced even when unchanged. The caret goes to 0, history is dropped and the
    // goal x is cleared. No contentsChanged is emitted here; the return value is the only report.
    store_.clear();
    store_.insert(0, units);
    editing_.select(0, 0);
    editing_.forgetHistory();
    goalX_.reset();
    return changed;
}

// Unlike userEdit, this records no undo step and does not place the caret, though change still
// lets the caret follow. The units go in as given, without LineBreaksOf. The removed text reported
// is empty.
void TextControl::append(std::u16string_view units)
{
    if (units.empty())
        return;
    const std::int64_t end = store_.size();
    change(end, end, units, std::int64_t(units.size()));
    emit contentsChanged(end, end, std::int64_t(units.size()), {});
}

void TextControl::replace(std::int64_t from, std::int64_t to, const QString& text)
{
    // from is clamped first so that to can be clamped to no less than from, giving 0 <= from <= to
    // <= size. With size 10, replace(12, 3) becomes from 10, to 10: an insertion at the end.
    from = std::clamp<std::int64_t>(from, 0, store_.size());
    to = std::clamp<std::int64_t>(to, from, store_.size());
    userEdit(TextEditing::Kind::Other, from, to, LineBreaksOf(text));
}

// Every change of the text but a whole new one (setText) goes through here:
// the store, and the caret and anchor behind the change. What the store gave
// up is given back. Whoever changes the text tells of it once the edit is
// whole.
template <typename Text>
TextPieces TextControl::change(std::int64_t from, std::int64_t to, Text text, std::int64_t length)
{
    // The old span is taken out before the new text goes in at the same place. follow then gets
    // the old span and the new length, so positions behind the edit can shift by length minus (to
    // - from).
    TextPieces removed = store_.take(from, to);
    store_.insert(from, std::move(text));
    editing_.follow(from, to, length);
    return removed;
}

QString TextControl::Announced(const TextPieces& removed)
{
    // The removed pieces are joined only when accessibility is active; otherwise contentsChanged
    // carries an empty string and no copy is made.
    QString text;
    if (QAccessible::isActive()) {
        for (const std::u16string& piece : removed)
            text += FromUnits(piece);
    }
    return text;
}

void TextControl::userEdit(TextEditing::Kind kind, std::int64_t from, std::int64_t to, std::u16string_view text)
{
    // An empty insertion over an empty span is no edit: it leaves no undo step and emits nothing.
    // deleteTo relies on this when the caret is already at the target.
    if (from == to && text.empty())
        return;
    const std::int64_t length = std::int64_t(text.size());
    TextPieces removed = change(from, to, text, length);
    const QString removedText = Announced(removed);
    // With undo off, the removed pieces are only announced and then dropped.
    if (undoEnabled_)
        editing_.record(kind, from, std::move(removed), length);
    // The caret lands after the inserted text: typing "ab" over 3..5 leaves it at 5. The signal
    // then gives the old span and the new length, and moved() clears the goal x.
    editing_.placeAfterEdit(from + length);
    emit contentsChanged(from, to, length, removedText);
    moved();
}

// Backspace takes one code point, as in Qt's boxes: the skin tone of 👍🏽, or
// an accent typed after its letter, and never half of a surrogate pair; the
// caret's other moves and Delete keep to whole characters.
std::int64_t TextControl::previousCodePoint(std::int64_t position) const
{
    if (position <= 0)
        return 0;
    // A low surrogate without a high one before it counts alone. In "a👍" (three units),
    // previousCodePoint(3) is 1 and previousCodePoint(1) is 0.
    const bool pair = position >= 2 && QChar::isLowSurrogate(store_.at(position - 1))
        && QChar::isHighSurrogate(store_.at(position - 2));
    return position - (pair ? 2 : 1);
}

// Deletes from the caret to a position, or the selection when there is one.
void TextControl::deleteTo(std::int64_t position)
{
    // With nothing selected, start is the caret. The span is ordered with min and max, so targets
    // before and after the caret both work. A selection wins over the target.
    const std::int64_t start = editing_.selectionStart();
    const std::int64_t end = editing_.selectionEnd();
    if (start != end)
        userEdit(TextEditing::Kind::Deletion, start, end, {});
    else
        userEdit(TextEditing::Kind::Deletion, std::min(start, position), std::max(start, position), {});
}

void TextControl::cut()
{
    if (!editing_.hasSelection())
        return;
    // Copied before the removal, while the selection still spans the text.
    copy();
    userEdit(TextEditing::Kind::Other, editing_.selectionStart(), editing_.selectionEnd(), {});
}

void TextControl::copy() const
{
    if (editing_.hasSelection())
        QGuiApplication::clipboard()->setText(text(editing_.selectionStart(), editing_.selectionEnd()));
}

void TextControl::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    // An empty clipboard changes nothing; otherwise the text replaces the selection, or goes in at
    // the caret when nothing is selected.
    if (!pasted.isEmpty())
        userEdit(TextEditing::Kind::Other, editing_.selectionStart(), editing_.selectionEnd(), LineBreaksOf(pasted));
}

void TextControl::undo()
{
    // takeUndo gives nothing when there is no step. The step swap returns goes back through undone
    // so the edit can be redone; redo mirrors this with redone.
    if (std::optional<TextEditing::Edit> edit = editing_.takeUndo())
        editing_.undone(swap(std::move(*edit)));
}

void TextControl::redo()
{
    if (std::optional<TextEditing::Edit> edit = editing_.takeRedo())
        editing_.redone(swap(std::move(*edit)));
}

// Undoing and redoing are one move: the text kept in the step and the text
// in the store change places.
TextEditing::Edit TextControl::swap(TextEditing::Edit edit)
{
    // edit.length is the span of the store the step covers, and Length(edit.text) is what goes in.
    // The returned step covers the new text and holds what was taken, so swapping it again
    // reverses the edit. For example, {at 4, "xy", length 3} replaces 4..7 with "xy" and returns
    // {4, the three old units, 2}.
    const std::int64_t length = Length(edit.text);
    TextPieces taken = change(edit.at, edit.at + edit.length, std::move(edit.text), length);
    editing_.placeAfterEdit(edit.at + length);
    emit contentsChanged(edit.at, edit.at + edit.length, length, Announced(taken));
    moved();
    return {edit.at, std::move(taken), length};
}

// ---- the caret and the selection

void TextControl::moveTo(std::int64_t position, bool select, bool keepGoal)
{
    // moved() clears goalX_, so it is saved first and restored for line and page moves. This keeps
    // the column across short rows.
    const std::optional<std::int64_t> goal = goalX_;
    editing_.moveTo(position, select);
    moved();
    if (keepGoal)
        goalX_ = goal;
}

// The caret or the selection moved, by the user or with the text: Up and
// Down start again from where the caret now is.
void TextControl::moved(bool reveal)
{
    goalX_.reset();
    // Every caret or selection change ends here; reveal is passed on, and selectAll passes false.
    emit selectionChanged(reveal);
}

void TextControl::select(std::int64_t anchor, std::int64_t caret)
{
    editing_.select(anchor, caret);
    moved();
}

void TextControl::selectAll()
{
    editing_.select(0, store_.size());
    moved(false);
    offerPrimarySelection();
}

// Page moves stop on the first or last row instead of jumping to the text's start or end.
void TextControl::movePage(std::int64_t rows, bool select) { moveTo(rowsAway(rows, PastTheEdge::EdgeRow), select, true); }

// The place that many rows up or down at the x that such moves keep to;
// past the first row or the last, as in Qt's boxes, what `past` says.
std::int64_t TextControl::rowsAway(std::int64_t rows, PastTheEdge past)
{
    const std::int64_t from = editing_.caret();
    // The x is taken only on the first of a run of vertical moves; moveTo with keepGoal keeps it,
    // so later rows aim at that first x.
    if (!goalX_)
        goalX_ = geometry_.xOf(from);
    const std::int64_t here = geometry_.rowOf(from);
    std::int64_t row = here + rows;
    if (row >= 0 && geometry_.hasRow(row))
        return geometry_.placeIn(row, *goalX_);
    // TextEnd: a row before the first goes to 0, a row past the last goes to the end of the text.
    if (past == PastTheEdge::TextEnd)
        return row < 0 ? 0 : store_.size();
    if (row < 0) {
        row = 0;
    } else {
        // The last row, between this one and the one asked for.
        std::int64_t below = here;
        // Bisection keeps here on a row that exists and row on one that does not. For here 5, a
        // target of 25 and rows 0..9, row falls to 15, then 10, while below rises to 7, 8 and 9,
        // where it stops.
        while (row - below > 1) {
            const std::int64_t middle = below + (row - below) / 2;
            (geometry_.hasRow(middle) ? below : row) = middle;
        }
        row = below;
    }
    return geometry_.placeIn(row, *goalX_);
}

// On X11 what is selected is offered to other programs at once, and a
// middle click anywhere pastes it.
void TextControl::offerPrimarySelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the clipboard has no primary selection, nothing is offered.
    if (editing_.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(text(editing_.selectionStart(), editing_.selectionEnd()), QClipboard::Selection);
}

// ---- keys

bool TextControl::move(QKeyEvent* event)
{
    enum Where { NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, LineStart, LineEnd, Start, End };
    struct Move {
        QKeySequence::StandardKey key;
        Where where;
        bool select;
    };
    // Each standard key sequence maps to a direction and to whether the move extends the
    // selection.
    static constexpr Move kMoves[] = {
        {QKeySequence::MoveToNextChar, NextChar, false},         {QKeySequence::SelectNextChar, NextChar, true},
        {QKeySequence::MoveToPreviousChar, PreviousChar, false}, {QKeySequence::SelectPreviousChar, PreviousChar, true},
        {QKeySequence::MoveToNextWord, NextWord, false},         {QKeySequence::SelectNextWord, NextWord, true},
        {QKeySequence::MoveToPreviousWord, PreviousWord, false}, {QKeySequence::SelectPreviousWord, PreviousWord, true},
        {QKeySequence::MoveToNextLine, NextLine, false},         {QKeySequence::SelectNextLine, NextLine, true},
        {QKeySequence::MoveToPreviousLine, PreviousLine, false}, {QKeySequence::SelectPreviousLine, PreviousLine, true},
        {QKeySequence::MoveToStartOfLine, LineStart, false},     {QKeySequence::SelectStartOfLine, LineStart, true},
        {QKeySequence::MoveToEndOfLine, LineEnd, false},         {QKeySequence::SelectEndOfLine, LineEnd, true},
        {QKeySequence::MoveToStartOfDocument, Start, false},     {QKeySequence::SelectStartOfDocument, Start, true},
        {QKeySequence::MoveToEndOfDocument, End, false},         {QKeySequence::SelectEndOfDocument, End, true},
    };
    const Move* move = nullptr;
    // There is no break, so when an event matches several entries the last one counts.
    for (const Move& each : kMoves) {
        if (event->matches(each.key))
            move = &each;
    }
    if (!move)
        return false;

    const std::int64_t caret = editing_.caret();
    // Left and Right without Select collapse a selection to its start or end instead of moving
    // from the caret. The other moves go from the caret and drop the selection.
    const bool collapse = !move->select && editing_.hasSelection();
    std::int64_t to = caret;
    switch (move->where) {
    case NextChar: to = collapse ? editing_.selectionEnd() : editing_.nextCharacter(caret); break;
    case PreviousChar: to = collapse ? editing_.selectionStart() : editing_.previousCharacter(caret); break;
    case NextWord: to = editing_.nextWord(caret); break;
    case PreviousWord: to = editing_.previousWord(caret); break;
    case NextLine:
    case PreviousLine: {
        // Up on the first row and Down on the last change nothing, the
        // selection included, as in Qt's boxes; with Shift they select to
        // the text's start or end.
        const std::int64_t rows = move->where == NextLine ? 1 : -1;
        // Checked before rowsAway, which would otherwise set the goal x.
        const bool pastTheEdge = !geometry_.hasRow(geometry_.rowOf(caret) + rows);
        if (pastTheEdge && !move->select)
            return true;
        to = rowsAway(rows, PastTheEdge::TextEnd);
        break;
    }
    case LineStart: to = geometry_.rowStart(geometry_.rowOf(caret)); break;
    case LineEnd: to = geometry_.rowEnd(geometry_.rowOf(caret)); break;
    case Start: to = 0; break;
    case End: to = store_.size(); break;
    }
    // Only Up and Down keep the goal x through moveTo.
    moveTo(to, move->select, move->where == NextLine || move->where == PreviousLine);
    if (move->select)
        offerPrimarySelection();
    return true;
}

bool TextControl::keyPress(QKeyEvent* event)
{
    // Read before any edit. The first match in this chain wins, so standard shortcuts come before
    // deletion keys and typed text.
    const std::int64_t start = editing_.selectionStart();
    const std::int64_t end = editing_.selectionEnd();
    const std::int64_t caret = editing_.caret();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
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
    } else if (move(event)) {
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleteTo(editing_.previousWord(caret));
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteTo(editing_.nextWord(caret));
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // As Qt's boxes do: to the end of the line; at its end, nothing.
        deleteTo(store_.lineEnd(store_.lineOf(caret)));
    } else if (event->key() == Qt::Key_Backspace && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        // Backspace with Ctrl or Alt is left to the earlier word deletion, or falls through
        // unhandled.
        deleteTo(previousCodePoint(caret));
    } else if (event->matches(QKeySequence::Delete)) {
        deleteTo(editing_.nextCharacter(caret));
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
               && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Enter and Shift+Enter break the line; with Ctrl or Alt, as in Qt's
        // boxes, the key is not the box's (in the send box it would send).
        userEdit(TextEditing::Kind::LineBreak, start, end, u"\n");
    } else if (const QString typed = event->text();
               !typed.isEmpty() && !Invisible(typed.front().unicode())
               && !(modifiers & Qt::ControlModifier && !(modifiers & Qt::AltModifier))) {
        // Text is typed only when its first unit is visible. Ctrl blocks typing unless Alt is also
        // held, so Ctrl+Alt combinations still type. Typed text does not pass through
        // LineBreaksOf.
        userEdit(TextEditing::Kind::Typing, start, end, Units(typed));
    } else {
        return false;
    }
    return true;
}

void TextControl::inputMethod(QInputMethodEvent* event)
{
    // Committed text replaces the selection like typing. The preedit is only kept for drawing and
    // never enters the store.
    if (!event->commitString().isEmpty())
        userEdit(TextEditing::Kind::Typing, editing_.selectionStart(), editing_.selectionEnd(),
                 Units(event->commitString()));
    preedit_ = event->preeditString();
    // The preedit cursor sits at the preedit's end unless a Cursor attribute gives its start.
    preeditCursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = attribute.start;
    }
    emit updateRequest();
    event->accept();
}

// ---- the mouse

void TextControl::mousePress(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Kept so a later move can be measured against the drag distance.
    pressedAt_ = at;
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && !clipboard->text(QClipboard::Selection).isEmpty()) {
            // The caret moves to the click first, which also drops any selection, so the primary
            // selection is inserted at the click and replaces nothing.
            moveTo(geometry_.placeAt(at), false);
            userEdit(TextEditing::Kind::Other, editing_.caret(), editing_.caret(),
                     LineBreaksOf(clipboard->text(QClipboard::Selection)));
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const std::int64_t place = geometry_.placeAt(at);
    // A press soon after a double click and near it is a triple click. The timer is invalidated so
    // a fourth click starts afresh.
    if (doubleClicked_.isValid() && doubleClicked_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && NearEnough(at, doubleClickedAt_)) {
        doubleClicked_.invalidate();
        pressed_ = Pressed::SelectingLines;
        linesFrom_ = place;
        selectLines(place, place);
        return;
    }
    // A plain press inside the selection (end excluded) may start a drag. The selection stays
    // until the mouse moves far enough or is released.
    if (!(event->modifiers() & Qt::ShiftModifier) && editing_.hasSelection() && place >= editing_.selectionStart()
        && place < editing_.selectionEnd()) {
        pressed_ = Pressed::MaybeDragging;
        return;
    }
    pressed_ = Pressed::Selecting;
    moveTo(place, event->modifiers() & Qt::ShiftModifier);
}

// A triple click takes the whole line and its line break, as in Qt's
// boxes; dragging on takes whole lines from that one to the mouse's.
void TextControl::selectLines(std::int64_t from, std::int64_t to)
{
    const auto lineStart = [this](std::int64_t position) { return store_.lineStart(store_.lineOf(position)); };
    const auto lineEnd = [this](std::int64_t position) {
        // The +1 takes the line break; min keeps the last line, which has none, inside the text.
        // In "ab\ncd", the line of 1 ends at 3 and the line of 4 ends at 5.
        return std::min(store_.lineEnd(store_.lineOf(position)) + 1, store_.size());
    };
    // Dragging upward puts the anchor at the end of the first line and the caret at the start of
    // the mouse's line, so the caret follows the mouse.
    if (to >= from)
        editing_.select(lineStart(from), lineEnd(to));
    else
        editing_.select(lineEnd(from), lineStart(to));
    moved();
}

void TextControl::mouseMove(QPoint point)
{
    switch (pressed_) {
    case Pressed::MaybeDragging:
        if (!NearEnough(point, pressedAt_))
            startDrag();
        break;
    case Pressed::Selecting: moveTo(geometry_.placeAt(point), true); break;
    case Pressed::SelectingLines: selectLines(linesFrom_, geometry_.placeAt(point)); break;
    case Pressed::Nothing: break;
    }
}

void TextControl::mouseRelease(QMouseEvent* event)
{
    // A press inside the selection that never became a drag places the caret at the release point.
    if (event->button() == Qt::LeftButton && pressed_ == Pressed::MaybeDragging)
        moveTo(geometry_.placeAt(event->position().toPoint()), false);
    if (event->button() == Qt::LeftButton)
        offerPrimarySelection();
    pressed_ = Pressed::Nothing;
}

void TextControl::mouseDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The timer and the point set here let the next press count as a triple click. pressed_ is
    // cleared so moving the mouse does not reshape the word selection.
    const auto [from, to] = editing_.wordAround(geometry_.placeAt(event->position().toPoint()));
    select(from, to);
    offerPrimarySelection();
    doubleClicked_.start();
    doubleClickedAt_ = event->position().toPoint();
    pressed_ = Pressed::Nothing;
}

void TextControl::contextMenu(QContextMenuEvent* event)
{
    const bool selected = editing_.hasSelection();
    QMenu menu(widget_);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto act) {
        // Uses Qt's own text-control translation context, so these strings share its translations
        // where they are installed.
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
    // This action gets no shortcut and deletes the selection as one deletion step.
    add("Delete", QKeySequence::UnknownKey, selected,
        [this] { userEdit(TextEditing::Kind::Deletion, editing_.selectionStart(), editing_.selectionEnd(), {}); });
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, store_.size() > 0, [this] { selectAll(); });
    // exec runs until the menu closes; the chosen action calls back into this object through its
    // connection.
    menu.exec(event->globalPos());
}

// ---- dragging and dropping

void TextControl::startDrag()
{
    // Cleared first so the release that ends the drag does not treat it as a click in the
    // selection.
    pressed_ = Pressed::Nothing;
    const std::int64_t from = editing_.selectionStart();
    const std::int64_t to = editing_.selectionEnd();
    auto* mime = new QMimeData;
    mime->setText(text(from, to));
    auto* drag = new QDrag(widget_);
    drag->setMimeData(mime);
    // Reset before exec; a drop on this same box during the drag sets it again.
    droppedHere_ = false;
    // Move is the default; the drop target decides what was done.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another program: the text leaves this box.
    if (done == Qt::MoveAction && !droppedHere_)
        userEdit(TextEditing::Kind::Other, from, to, {});
}

void TextControl::dragMove(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    const std::int64_t at = geometry_.placeAt(event->position().toPoint());
    dropAt_ = at;
    // The box's own text held strictly inside its selection is refused; its ends are allowed here
    // but refused again in drop.
    if (event->source() == widget_ && at > editing_.selectionStart() && at < editing_.selectionEnd()) {
        event->ignore();
    } else {
        // Own text moves unless Ctrl is held; text from elsewhere is always copied.
        const bool moving = event->source() == widget_ && !(event->modifiers() & Qt::ControlModifier);
        event->setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    }
    // Asks for a repaint so the new dropAt_ can be shown.
    emit updateRequest();
}

void TextControl::dragLeave()
{
    dropAt_.reset();
    emit updateRequest();
}

void TextControl::drop(QDropEvent* event)
{
    dropAt_.reset();
    const std::int64_t at = geometry_.placeAt(event->position().toPoint());
    if (event->source() == widget_ && !(event->modifiers() & Qt::ControlModifier)) {
        // Dropping on the selection or its ends changes nothing.
        if (at >= editing_.selectionStart() && at <= editing_.selectionEnd()) {
            event->ignore();
            emit updateRequest();
            return;
        }
        moveSelectionTo(at);
        // Tells startDrag the move was done here, so it must not also remove the source text.
        droppedHere_ = true;
        event->setDropAction(Qt::MoveAction);
    } else {
        // Copied or foreign text goes in at the drop point and ends selected.
        const std::u16string dropped = LineBreaksOf(event->mimeData()->text());
        userEdit(TextEditing::Kind::Other, at, at, dropped);
        select(at, at + std::int64_t(dropped.size()));
        event->setDropAction(Qt::CopyAction);
    }
    event->accept();
}

// The stretch from the selection to where it falls is made again with the
// selection at its other end.
void TextControl::moveSelectionTo(std::int64_t at)
{
    const std::int64_t from = editing_.selectionStart();
    const std::int64_t to = editing_.selectionEnd();
    // Clamped first; a target inside the selection or at its ends is no move.
    at = std::clamp<std::int64_t>(at, 0, store_.size());
    if (at >= from && at <= to)
        return;
    const std::u16string moving = store_.text(from, to);
    const std::int64_t length = to - from;
    // The caret ends after the moved text, nothing selected, as in Qt's boxes.
    if (at < from) {
        // One edit over the whole stretch, so one undo step reverses it. In "abcdef", moving 3..5
        // ("de") to 1 replaces 1..5 with "debc", giving "adebcf" with the caret at 3.
        userEdit(TextEditing::Kind::Other, at, to, moving + store_.text(at, from));
        select(at + length, at + length);
    } else {
        // In "abcdef", moving 1..3 ("bc") to 5 replaces 1..5 with "debc", giving "adebcf" with the
        // caret at 5.
        userEdit(TextEditing::Kind::Other, from, at, store_.text(to, at) + moving);
        select(at, at);
    }
}
