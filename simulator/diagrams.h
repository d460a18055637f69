// SPDX-License-Identifier: MIT
// The board's two timing diagrams for one byte sent: on the wire (the frame
// at the terminal's rate, and where the board's UART sampled it) and in the
// register (the PICAXE shifting the latched byte into the CD4094). Both are
// painted from the model in uart.h and board.h, scale with the widget, take
// their colours from the palette, and tell accessibility tools what they
// show as a chart with the same story in words.
#pragma once

#include "session.h"

#include <QPainter>
#include <QWidget>

#include <optional>

// How far right of where a label starts its first glyph must stand, so
// that no glyph of the font reaches left of it: a glyph may draw left of its
// origin by its left bearing, which some fonts (and Wine's) have negative.
int GlyphInset(const QFont& font);

class Diagram : public QWidget {
    Q_OBJECT

public:
    Diagram(const QString& name, QWidget* parent);

    void show(const Arrival& arrival);
    void clear();

protected:
    // The story in words of what the diagram draws.
    virtual QString inWords(const Arrival& arrival) const = 0;

    // A size as wide as the diagrams are, this many font heights high.
    QSize sizeInLines(double lines) const;
    // Where to paint: a font height, and the widget less a margin.
    struct Canvas {
        double line;
        QRectF area;
    };
    Canvas canvas(QPainter& painter) const;

    std::optional<Arrival> arrival_;
};

class WireDiagram : public Diagram {
    Q_OBJECT

public:
    explicit WireDiagram(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    QString inWords(const Arrival& arrival) const override;
    void paintEvent(QPaintEvent* event) override;
};

class RegisterDiagram : public Diagram {
    Q_OBJECT

public:
    explicit RegisterDiagram(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    QString inWords(const Arrival& arrival) const override;
    void paintEvent(QPaintEvent* event) override;
};
