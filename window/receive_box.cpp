/*
 * Gathers bytes read from the line into pending text and puts them into a QPlainTextEdit with one
 * insert at the end. The insert keeps the user's caret, selection and scroll place. add is called
 * once for each byte and flush once per poll. A carriage return also flushes and repaints at once
 * when a frame has passed since the last repaint.
 */
#include "receive_box.h"

#include "convert.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// About one display frame at 60 Hz. Carriage returns that come sooner than this wait for flush.
constexpr qint64 kFrameMs = 16;

} // namespace

ReceiveBox::ReceiveBox(QPlainTextEdit* box) : box_(box) { sinceRepaint_.start(); }

void ReceiveBox::add(std::int16_t value)
{
    if (value == 10)
        return;
    if (value == 13) {
        pending_ += QLatin1Char('\n');
        if (sinceRepaint_.hasExpired(kFrameMs))
            repaintNow();
        return;
    }
    if (const auto character = CharFromByte(value))
        pending_ += QChar(*character);
}

void ReceiveBox::flush()
{
    if (pending_.isEmpty())
        return;
    QScrollBar* vertical = box_->verticalScrollBar();
    QScrollBar* horizontal = box_->horizontalScrollBar();
    // Read before the insert, which raises the maximum, so that a view that was at the bottom is
    // put back at the new bottom.
    const bool showedEnd = vertical->value() == vertical->maximum();
    const int top = vertical->value();
    const int left = horizontal->value();
    const int anchor = box_->textCursor().anchor();
    const int position = box_->textCursor().position();

    QTextCursor end(box_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(pending_);
    pending_.clear();

    // A caret at the end would ride along with the insert.
    const QTextCursor moved = box_->textCursor();
    if (moved.position() != position || moved.anchor() != anchor) {
        QTextCursor kept(box_->document());
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        box_->setTextCursor(kept);
    }
    vertical->setValue(showedEnd ? vertical->maximum() : top);
    horizontal->setValue(left);
}

void ReceiveBox::repaintNow()
{
    flush();
    box_->viewport()->repaint();
    sinceRepaint_.restart();
}
