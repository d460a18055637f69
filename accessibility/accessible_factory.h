// SPDX-License-Identifier: MIT
// Our own accessible interfaces, given to Qt once for the whole program:
// Qt asks each factory in turn for a widget's interface, by the widget's
// class name and then its base classes' names.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

// Installs Factory, once however often it is called.
template <QAccessible::InterfaceFactory Factory>
void InstallAccessibleFactory()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

// Interface for every widget of class Widget (or derived from it).
template <typename Widget, typename Interface>
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() && className == QLatin1String(Widget::staticMetaObject.className()))
        return new Interface(static_cast<Widget*>(object));
    return nullptr;
}

// Installs Interface for every widget of class Widget, once.
template <typename Widget, typename Interface>
void InstallAccessibleInterface()
{
    InstallAccessibleFactory<&AccessibleFor<Widget, Interface>>();
}
