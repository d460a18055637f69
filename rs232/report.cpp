#include "report.h"

#include <array>
#include <cstdio>

namespace {

std::array<LastReport, 8>& Reports()
{
    static std::array<LastReport, 8> reports;
    return reports;
}

} // namespace

void Report(int port, const QString& device, const QString& what)
{
    const QString where = device.isEmpty() ? QStringLiteral("COM%1").arg(port)
                                           : QStringLiteral("COM%1 (%2)").arg(port).arg(device);
    const QString text = QStringLiteral("%1: %2").arg(where, what);
    std::fprintf(stderr, "RS232: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
    if (port >= 1 && port <= 7) {
        LastReport& last = Reports()[static_cast<std::size_t>(port)];
        ++last.count;
        last.text = text;
    }
}

LastReport LastReportFor(int port)
{
    return port >= 1 && port <= 7 ? Reports()[static_cast<std::size_t>(port)] : LastReport{};
}
