// SPDX-License-Identifier: MIT
// A plain-text box for texts without end: a scroll area over a TextStore
// that lays out only the rows it shows, as QPlainTextEdit sits over its text
// control. Adding at the end costs what is added, a paint costs what is
// visible, whatever the box holds and however long its lines are.
//
// The view keeps painting, the rows (TextRows) and shaping, scrolling,
// blinking and accessibility news, and passes events on to its TextControl,
// which holds the text and edits it. Together they do what Qt's text boxes
// do for a user: typing, Enter,
// Backspace by code points and Delete by whole characters; the caret and selection by mouse
// and by the arrow, Home/End and Page keys with Shift; word moves with Ctrl
// across line breaks; cut, copy, paste and select all, by keys and by the
// context menu; undo where it is switched on; on X11 the primary selection,
// pasted with the middle button; double and triple clicks; dragging a
// selection to move it (with Ctrl, to copy it) and drops from elsewhere;
// scrolling while the mouse is held outside; text being composed by an input
// method shown at the caret. Tab moves the focus on; a tab in the text
// reaches the next stop, every 80 px. Lines either run on to the right, or
// wrap at the box's width, at a space where there is one.
//
// Rows of Latin and other simple text are drawn from the store's advances;
// a row that holds right-to-left or other text that needs shaping is laid
// out and shaped by Qt (QTextLayout), so that what is drawn, the caret and
// the selection agree. Rows start at the left, as in Qt's boxes.
//
// Accessibility tools see it as an editable text (accessible_text_view.h).
#pragma once

#include "text_control.h"
#include "text_rows.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class QTextLayout;

class TextView : public QAbstractScrollArea, private TextGeometry {
    Q_OBJECT

public:
    using Lines = TextRows::Lines;

    explicit TextView(Lines lines, QWidget* parent = nullptr);
    ~TextView() override;

    // The whole text, each line break as CR LF.
    QString text() const;
    // The last count characters of text(), line breaks as CR LF, at a cost
    // that does not grow with the text.
    QString textTail(int count) const;
    // Replaces the whole text; CR LF, CR and LF each make one line break.
    // The caret goes to the start and the undo history is dropped.
    void setText(const QString& text);
    // Adds at the end, line breaks as '\n'. The caret, the selection and the
    // view stay where they are, except that a view that showed the end goes
    // on showing it. No undo step is made.
    void append(std::u16string_view text);

    void setUndoEnabled(bool enabled) { control_->setUndoEnabled(enabled); }

    // Positions count UTF-16 units; a line break is one.
    std::int64_t length() const { return store().size(); }
    std::int64_t cursorPosition() const { return editing().caret(); }
    std::int64_t anchorPosition() const { return editing().anchor(); }
    void setSelection(std::int64_t anchor, std::int64_t position) { control_->select(anchor, position); }
    // The text between two positions, line breaks as '\n'.
    QString textBetween(std::int64_t from, std::int64_t to) const { return control_->text(from, to); }
    // Replaces the text between two positions, as the user would.
    void replace(std::int64_t from, std::int64_t to, const QString& text) { control_->replace(from, to, text); }

    // Where a position is drawn, in the viewport's coordinates, and the
    // position nearest to a point.
    QRect characterRect(std::int64_t position) const;
    std::int64_t positionAt(QPoint point) const { return placeAt(point); }
    void ensureVisible(std::int64_t position);

    void cut() { control_->cut(); }
    void copy() const { control_->copy(); }
    void paste() { control_->paste(); }
    void selectAll() { control_->selectAll(); }
    void undo() { control_->undo(); }
    void redo() { control_->redo(); }

signals:
    // The user or the program changed the text: something was removed or
    // inserted, even where the text reads the same after.
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const TextStore& store() const { return control_->store(); }
    const TextEditing& editing() const { return control_->editing(); }

    // The rows the caret and the anchor are on, and whether they are one
    // place, as last painted.
    struct ShownSelection {
        std::int64_t caretRow;
        std::int64_t anchor;
        std::int64_t anchorRow;
        bool empty;
    };
    void updateSelectionRows(const ShownSelection& before, const ShownSelection& now);
    // Paints the rows first to last again, where they are in view.
    void updateRows(std::int64_t first, std::int64_t last);

    // The control's news.
    void contentsChanged(std::int64_t from, std::int64_t to, std::int64_t inserted, const QString& removedText);
    void selectionChanged(bool reveal);

    // TextGeometry, for the control.
    std::int64_t placeAt(QPoint point) const override;
    std::int64_t rowOf(std::int64_t position) const override { return rows_.rowOf(position); }
    bool hasRow(std::int64_t row) const override { return rows_.has(row); }
    std::int64_t xOf(std::int64_t position) const override { return xIn(rowOf(position), position); }
    std::int64_t placeIn(std::int64_t row, std::int64_t x) const override;
    std::int64_t rowStart(std::int64_t row) const override { return rows_.start(row); }
    std::int64_t rowEnd(std::int64_t row) const override;
    // Where the caret may stand on a row: before the space where it wrapped.
    std::int64_t beforeHangingSpace(std::int64_t row, std::int64_t position) const;

    bool pageMove(QKeyEvent* event);
    void restartBlink();
    void updateMetrics();
    void updateScrollBars();
    void scrollTowards(QPoint point);

    // Rows and where positions lie in them, shaped rows laid out by Qt.
    std::int64_t caretRow() const { return rows_.rowOf(editing().caret()); }
    bool isShaped(std::int64_t start, std::int64_t end) const;
    std::unique_ptr<QTextLayout> layRow(std::int64_t start, std::int64_t end, bool withPreedit) const;
    std::int64_t xIn(std::int64_t row, std::int64_t position) const;
    std::int64_t positionIn(std::int64_t row, std::int64_t x) const;
    std::int64_t rowAtY(std::int64_t y) const;

    int visibleRows() const;
    std::int64_t leftPixels() const;
    int textWidth() const;
    void drawRun(QPainter& painter, std::int64_t rowStart, std::int64_t from, std::int64_t to, qreal rowX,
                 int baseline) const;
    void paintShapedRow(QPainter& painter, std::int64_t row, std::int64_t start, std::int64_t end, qreal rowX,
                        int y) const;
    void notifyCaret();

    TextControl* const control_;
    TextRows rows_;
    int lineHeight_ = 1;
    int ascent_ = 0;
    // Sideways scroll bar units are this many pixels, so that the range of
    // a line of thousands of millions of pixels still fits in an int.
    std::int64_t pixelsPerStep_ = 1;
    bool caretShown_ = false;
    QBasicTimer blink_;
    // Scrolls while the mouse selects from outside the box.
    QBasicTimer autoScroll_;
    // The scroll bars follow rows that a paint wrapped, after it.
    QBasicTimer scrollBarsDue_;
    QPoint mouseAt_;
    // Unknown after a change of the text, which paints it all again.
    std::optional<ShownSelection> shownSelection_;
};
