// SPDX-License-Identifier: MIT
#include "lamp.h"

#include "accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

class AccessibleLamp : public QAccessibleWidget {
public:
    explicit AccessibleLamp(Lamp* lamp) : QAccessibleWidget(lamp, QAccessible::Indicator) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = lamp()->isOn();
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return lamp()->objectName();
        if (type == QAccessible::Value)
            return lamp()->isOn() ? Lamp::tr("on") : Lamp::tr("off");
        return QAccessibleWidget::text(type);
    }

private:
    // The widget handed to the base constructor is always the Lamp itself, so this downcast holds.
    Lamp* lamp() const { return static_cast<Lamp*>(widget()); }
};

} // namespace

Lamp::Lamp(const QString& name, QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterface<Lamp, AccessibleLamp>();
    setObjectName(name);
    // A row of lamps keeps its height however small the window: what else
    // the window shows gives way first.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Lamp::setOn(bool on)
{
    // An unchanged state returns early, so repeated calls neither repaint nor send accessibility
    // tools a change event.
    if (on == on_)
        return;
    on_ = on;
    update();
    // Only the checked flag is marked as changed, and tools then read the new value back through
    // state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize Lamp::sizeHint() const { return {40, 56}; }

// A bulb of at least 16 px across, with its name under it.
QSize Lamp::minimumSizeHint() const { return {24, 40}; }

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bulb is a square that fits the width and the height less the 18 px kept for the name,
    // then shrinks by 4 px: at the 40 by 56 hint min(40, 38) - 4 gives 34 px, and at the 24 by 40
    // minimum it gives 18 px.
    const int side = std::min(width(), height() - 18) - 4;
    const QRectF bulb((width() - side) / 2.0, 2, side, side);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(on_ ? QColor(255, 40, 20) : QColor(70, 20, 20));
    painter.drawEllipse(bulb);
    // The name fills the bottom 16 px, under the bulb that starts 2 px from the top.
    painter.drawText(QRectF(0, height() - 16, width(), 16), Qt::AlignCenter, objectName());
}
