// The library's one voice: a line on standard error per event, and the last
// of them kept for each port, for a window that shows it.
#pragma once

#include <QString>

// Writes "RS232: COMn (device): what" as one line on standard error.
void Report(int port, const QString& device, const QString& what);

struct LastReport {
    // How many reports there have been for the port; 0 when none.
    int count = 0;
    // The last, as on standard error without "RS232: ".
    QString text;
};

// The last report for a port 1 to 7.
LastReport LastReportFor(int port);
