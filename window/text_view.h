// SPDX-License-Identifier: MIT
// A plain-text box for texts without end: a scroll area that keeps its text
// in a TextStore and lays out only the rows it shows. Adding at the end costs
// what is added, a paint costs what is visible, whatever the box holds and
// however long its lines are.
//
// It does what a plain text box does for a user: typing, Enter, Backspace
// and Delete; the caret and selection by mouse and by the arrow, Home/End
// and Page keys with Shift; word moves with Ctrl; cut, copy, paste and select
// all, by keys and by the context menu; undo where it is switched on. Tab
// moves the focus on. Lines either run on to the right, or wrap at the
// box's width, at a space where there is one.
//
// Accessibility tools see it as an editable text (accessible_text_view.h).
#pragma once

#include "text_store.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Lines { RunOn, Wrap };

    explicit TextView(Lines lines, QWidget* parent = nullptr);

    // The whole text, each line break as CR LF.
    QString text() const;
    // Replaces the whole text; CR LF, CR and LF each make one line break.
    // The caret goes to the start and the undo history is dropped.
    void setText(const QString& text);
    // Adds at the end, line breaks as '\n'. The caret, the selection and the
    // view stay where they are, except that a view that showed the end goes
    // on showing it. No undo step is made.
    void append(std::u16string_view text);

    void setUndoEnabled(bool enabled) { undoEnabled_ = enabled; }

    // Positions count UTF-16 units; a line break is one.
    std::int64_t length() const { return store_.size(); }
    std::int64_t cursorPosition() const { return caret_; }
    std::int64_t anchorPosition() const { return anchor_; }
    void setSelection(std::int64_t anchor, std::int64_t position);
    // The text between two positions, line breaks as '\n'.
    QString textBetween(std::int64_t from, std::int64_t to) const;
    // Replaces the text between two positions, as the user would.
    void replace(std::int64_t from, std::int64_t to, const QString& text);

    // Where a position is drawn, in the viewport's coordinates, and the
    // position nearest to a point.
    QRect characterRect(std::int64_t position) const;
    std::int64_t positionAt(QPoint point) const;
    void ensureVisible(std::int64_t position);

    void cut();
    void copy() const;
    void paste();
    void selectAll();
    void undo();
    void redo();

signals:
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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Edit {
        std::int64_t at;
        std::u16string removed;
        std::u16string inserted;
    };

    // Rows are what the box shows one under another: lines, or with
    // wrapping the pieces of lines.
    std::int64_t rowCount() const;
    std::int64_t rowStart(std::int64_t row) const;
    std::int64_t rowEnd(std::int64_t row) const;
    std::int64_t rowEndFrom(std::int64_t row, std::int64_t start) const;
    std::int64_t rowOf(std::int64_t position) const;
    std::vector<std::int64_t> wrapRows(std::int64_t from, std::int64_t to) const;
    void rewrapAll();

    void change(std::int64_t from, std::int64_t to, std::u16string_view text, bool undoable);
    void userEdit(std::int64_t from, std::int64_t to, std::u16string_view text);
    void replay(std::vector<Edit>& from, std::vector<Edit>& to, bool forwards);
    void moveCaret(std::int64_t position, bool select);
    std::int64_t wordEnd(std::int64_t from) const;
    std::int64_t wordStart(std::int64_t from) const;
    bool handleMove(QKeyEvent* event);
    void restartBlink();
    void updateMetrics();
    void updateScrollBars();
    int visibleRows() const;
    std::int64_t leftPixels() const;
    int textWidth() const;
    void drawRun(QPainter& painter, std::int64_t from, std::int64_t to, qreal x, int baseline) const;
    void notifyCaret();

    const Lines lines_;
    TextStore store_;
    std::vector<std::int64_t> rowStarts_;
    std::int64_t caret_ = 0;
    std::int64_t anchor_ = 0;
    // The x that Up and Down keep to, in 1/64 pixel from the row's start.
    std::int64_t goalX_ = -1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    // Sideways scroll bar units are this many pixels, so that the range of
    // a line of thousands of millions of pixels still fits.
    std::int64_t pixelsPerStep_ = 1;
    bool caretShown_ = false;
    QBasicTimer blink_;
    bool undoEnabled_ = false;
    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
};
