// SPDX-License-Identifier: MIT
#include "frame_role.h"

#include "accessible_factory.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* MakeFrame(const QString& className, QObject* object)
{
    // Qt asks again with each base class's name, so a window of any class reaches "QWidget" unless
    // an earlier name already got an interface.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Other widgets get null, so Qt keeps its own interface for them.
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

void AnnounceWindowsAsFrames() { InstallAccessibleFactory<MakeFrame>(); }
