// SPDX-License-Identifier: MIT
#include "quiet_scroll_bar.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionSlider>

void QuietScrollBar::release()
{
    // Shows any change that was held back while the bar was held.
    held_ = false;
    showChange();
}

bool QuietScrollBar::event(QEvent* event)
{
    const bool handled = QScrollBar::event(event);
    // This runs after the base handling, because that handling is where the style resets the
    // attribute.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    // Other changes go to QScrollBar. Value, range and step changes are absorbed and repaint only
    // through showChange(), and only when not held.
    if (change != SliderValueChange && change != SliderRangeChange && change != SliderStepsChange)
        return QScrollBar::sliderChange(change);
    if (!held_)
        showChange();
}

void QuietScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // Records what was last painted, for showChange() to compare against.
    shownHandle_ = handle();
    shownEnabled_ = isEnabled();
}

void QuietScrollBar::showChange()
{
    // A range change that leaves the handle's rectangle and the enabled state as painted causes no
    // repaint.
    if (handle() != shownHandle_ || isEnabled() != shownEnabled_)
        update();
}

QRect QuietScrollBar::handle() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle's rectangle is taken from the style, as painting places it.
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}
