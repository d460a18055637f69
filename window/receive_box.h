// Adds what the line brings to the end of the receive box, fast enough for a
// flood: characters gather and go in with one insert at the end of the
// document, and the box is repainted after a carriage return at most once per
// display frame. The user's caret and selection stay where they are; a view
// that showed the end keeps showing it, any other stays where it was.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

class QPlainTextEdit;

class ReceiveBox {
public:
    explicit ReceiveBox(QPlainTextEdit* box);

    // One value from READBYTE: a byte becomes its character, a carriage
    // return a line break, a line feed nothing.
    void add(std::int16_t value);

    // Puts what gathered into the box.
    void flush();

private:
    void repaintNow();

    QPlainTextEdit* box_;
    QString pending_;
    QElapsedTimer sinceRepaint_;
};
