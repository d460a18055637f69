// SPDX-License-Identifier: MIT
// Runs the application's event loop until the program asks to end, the way
// its start-up would, so that a test can see a handler end the program.
#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <functional>

// Posts the action, then runs the event loop. Returns the code the program
// ended with, or 99 when it has not ended within the patience.
inline int RunUntilTheProgramEnds(QObject* context, const std::function<void()>& action, int patienceMs = 10000)
{
    QTimer::singleShot(0, context, action);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(patienceMs);
    return QCoreApplication::exec();
}
