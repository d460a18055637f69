// SPDX-License-Identifier: MIT
// What a text box does with its text, apart from showing it, as Qt's
// QWidgetTextControl is to QPlainTextEdit: it holds the text, the caret and
// the selection (TextEditing) with its undo, and turns keys, the input
// method, the mouse, drags and drops and the context menu into edits and
// moves, with the clipboard and, on X11, the primary selection.
//
// It knows of the view only what TextGeometry says: where a point falls,
// which row a position is on and how far along it. The view hears of every
// change and move through the signals, and shows them.
#pragma once

#include "grapheme_clusters.h"
#include "text_editing.h"
#include "text_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QContextMenuEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

// The view's layout, as the control needs it for the mouse and for Up,
// Down, Home and End. Points are in the viewport's coordinates, x in
// subpixels from a row's start.
class TextGeometry {
public:
    virtual ~TextGeometry() = default;
    // The position nearest to a point, on the row under it.
    virtual std::int64_t placeAt(QPoint point) const = 0;
    // The row a position is shown on, and whether there is a row.
    virtual std::int64_t rowOf(std::int64_t position) const = 0;
    virtual bool hasRow(std::int64_t row) const = 0;
    // How far a position lies from the start of its row.
    virtual std::int64_t xOf(std::int64_t position) const = 0;
    // The position on a row nearest to x where the caret may stand; its
    // start and its end.
    virtual std::int64_t placeIn(std::int64_t row, std::int64_t x) const = 0;
    virtual std::int64_t rowStart(std::int64_t row) const = 0;
    virtual std::int64_t rowEnd(std::int64_t row) const = 0;
};

class TextControl : public QObject {
    Q_OBJECT

public:
    // The widget is the view: the parent of the context menu and the source
    // of drags.
    TextControl(const TextGeometry& geometry, QWidget* widget);

    const TextStore& store() const { return store_; }
    const TextEditing& editing() const { return editing_; }

    // Widths are measured again with a new measure (the font changed).
    void setMeasure(TextStore::Measure measure) { store_.setMeasure(std::move(measure)); }

    void setUndoEnabled(bool enabled) { undoEnabled_ = enabled; }

    // Replaces the whole text; CR LF, CR and LF each make one line break.
    // The caret goes to the start and the undo history is dropped. Whether
    // the text differs from what it was.
    bool setText(const QString& text);
    // Adds at the end, line breaks as '\n'; no undo step is made, and the
    // caret and selection stay.
    void append(std::u16string_view units);
    // Replaces the text between two positions as the user would.
    void replace(std::int64_t from, std::int64_t to, const QString& text);
    // The text between two positions, line breaks as '\n'.
    QString text(std::int64_t from, std::int64_t to) const;

    void select(std::int64_t anchor, std::int64_t caret);
    void selectAll();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();

    // Moves the caret a page of rows up (negative) or down, keeping to the x
    // it had when such moves began; with less than a page left, to the first
    // or last row, as in Qt's boxes.
    void movePage(std::int64_t rows, bool select);
    // Moves the selected text to a position, as dragging it there within the
    // box does: one edit, and so one step of undo.
    void moveSelectionTo(std::int64_t at);

    // Events the view passes on; false where the event is not the box's.
    bool keyPress(QKeyEvent* event);
    void inputMethod(QInputMethodEvent* event);
    void mousePress(QMouseEvent* event);
    void mouseMove(QPoint point);
    void mouseRelease(QMouseEvent* event);
    void mouseDoubleClick(QMouseEvent* event);
    void contextMenu(QContextMenuEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);

    // The mouse, held down, is selecting: the view scrolls towards it while
    // it is outside, and passes its place on.
    bool selecting() const { return pressed_ == Pressed::Selecting || pressed_ == Pressed::SelectingLines; }
    // Text being composed by an input method, to be shown at the caret.
    const QString& preedit() const { return preedit_; }
    int preeditCursor() const { return preeditCursor_; }
    // Where a drop would go while something is dragged over the box.
    std::optional<std::int64_t> dropAt() const { return dropAt_; }

signals:
    // The text in [from, to) was replaced by `inserted` units, once the edit
    // is whole: its undo step recorded and the caret placed, as Qt's boxes
    // tell of a change. removedText is what was taken out, given only while
    // accessibility tools listen (else empty), as it costs a copy.
    void contentsChanged(std::int64_t from, std::int64_t to, std::int64_t inserted, const QString& removedText);
    // The caret or the selection moved; with reveal, the caret is to be
    // brought into view.
    void selectionChanged(bool reveal);
    // Something shown changed apart from the text and the selection: the
    // text being composed, or where a drop would go.
    void updateRequest();

private:
    enum class Pressed { Nothing, Selecting, SelectingLines, MaybeDragging };

    template <typename Text>
    TextPieces change(std::int64_t from, std::int64_t to, Text text, std::int64_t length);
    static QString Announced(const TextPieces& removed);
    void userEdit(TextEditing::Kind kind, std::int64_t from, std::int64_t to, std::u16string_view text);
    TextEditing::Edit swap(TextEditing::Edit edit);
    void moveTo(std::int64_t position, bool select, bool keepGoal = false);
    enum class PastTheEdge { TextEnd, EdgeRow };
    std::int64_t rowsAway(std::int64_t rows, PastTheEdge past);
    void moved(bool reveal = true);
    bool move(QKeyEvent* event);
    std::int64_t previousCodePoint(std::int64_t position) const;
    void deleteTo(std::int64_t position);
    void offerPrimarySelection() const;
    void selectLines(std::int64_t from, std::int64_t to);
    void startDrag();

    const TextGeometry& geometry_;
    QWidget* widget_;
    TextStore store_;
    GraphemeClusters clusters_;
    TextEditing editing_;
    bool undoEnabled_ = false;
    // The x that Up and Down keep to while they follow one another.
    std::optional<std::int64_t> goalX_;

    Pressed pressed_ = Pressed::Nothing;
    QPoint pressedAt_;
    // The line a triple click took, which dragging on extends by lines.
    std::int64_t linesFrom_ = 0;
    // When the last double click came, for a triple click.
    QElapsedTimer doubleClicked_;
    QPoint doubleClickedAt_;
    std::optional<std::int64_t> dropAt_;
    // Set by a drop of our own dragged text, which then moved it itself.
    bool droppedHere_ = false;

    QString preedit_;
    int preeditCursor_ = 0;
};
