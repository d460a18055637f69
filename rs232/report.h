// The library's one voice: a line on standard error per event.
#pragma once

#include <QString>

// Writes "RS232: COMn (device): what" as one line on standard error.
void Report(int port, const QString& device, const QString& what);

// While alive, keeps Qt's own warnings about socket notifiers off standard
// error in a thread that has no event loop, where Qt Serial Port's notifiers
// can do nothing and say so on every close. Everything else passes through.
class QuietNotifierWarnings {
public:
    QuietNotifierWarnings();
    ~QuietNotifierWarnings();
    QuietNotifierWarnings(const QuietNotifierWarnings&) = delete;
    QuietNotifierWarnings& operator=(const QuietNotifierWarnings&) = delete;

private:
    bool installed_ = false;
};
