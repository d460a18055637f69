// The library's one voice: a line on standard error per event.
#pragma once

#include <QString>

// Writes "RS232: COMn (device): what" as one line on standard error.
void Report(int port, const QString& device, const QString& what);
