// SPDX-License-Identifier: MIT
// Drives the real window Form1 as a user would, for the window tests: its
// controls by name, a line typed into the send box, a click, a tick of
// Timer1 delivered at once, and the receive box's text as the handlers see
// it. A test class derives from it and points `window` at its Form1.
#pragma once

#include "Form1.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

class WindowDriver {
protected:
    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = window->findChild<Control*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    void typeLine(const QString& line) const;
    void click(const char* button) const;
    void tick() const;
    QString received() const;

    Form1* window = nullptr;
};

// What the receive box shows for bytes from the line, by the receive rule.
QString ShownFor(const QByteArray& bytes);

// Standard error goes to a file while it lives.
class CapturedStandardError {
public:
    CapturedStandardError();
    ~CapturedStandardError();
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    QString said();

private:
    QTemporaryFile file_;
    int saved_ = -1;
};
