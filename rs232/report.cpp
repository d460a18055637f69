#include "report.h"

#include <cstdio>

void Report(int port, const QString& device, const QString& what)
{
    const QString where = device.isEmpty() ? QStringLiteral("COM%1").arg(port)
                                           : QStringLiteral("COM%1 (%2)").arg(port).arg(device);
    std::fprintf(stderr, "RS232: %s: %s\n", qUtf8Printable(where), qUtf8Printable(what));
    std::fflush(stderr);
}
