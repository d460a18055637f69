// SPDX-License-Identifier: MIT
// A scroll bar that repaints only when what it shows moves: a box that
// grows by a few lines a tick changes the bar's range every tick, while its
// handle, already at its least size and at the end, stays put. Qt's Fusion
// style fills the bar with a gradient, work it hands to other threads and
// waits for, so each needless repaint wakes the program several times.
#pragma once

#include <QScrollBar>

class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

    // While held, range and value may pass through states never shown (a
    // range grown before the value follows it to the end).
    void hold() { held_ = true; }
    void release();

protected:
    // It paints all of its place, so what lies behind it (the frame around
    // the boxes, costly too) need not be painted with it. The style clears
    // that when it polishes a widget, so it is said again after.
    bool event(QEvent* event) override;
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showChange();
    QRect handle() const;

    QRect shownHandle_;
    bool shownEnabled_ = true;
    bool held_ = false;
};
