#include "report.h"

#include <QAbstractEventDispatcher>
#include <QtGlobal>

#include <cstdio>

namespace {

QtMessageHandler previousHandler = nullptr;
// Guards nest (a close inside an open); only the outermost installs and restores.
int depth = 0;

void DropNotifierWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QSocketNotifier:")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void Report(int port, const QString& device, const QString& what)
{
    const QString where = device.isEmpty() ? QStringLiteral("COM%1").arg(port)
                                           : QStringLiteral("COM%1 (%2)").arg(port).arg(device);
    std::fprintf(stderr, "RS232: %s: %s\n", qUtf8Printable(where), qUtf8Printable(what));
    std::fflush(stderr);
}

QuietNotifierWarnings::QuietNotifierWarnings()
{
    if (QAbstractEventDispatcher::instance() != nullptr)
        return;
    installed_ = true;
    if (depth++ == 0)
        previousHandler = qInstallMessageHandler(DropNotifierWarnings);
}

QuietNotifierWarnings::~QuietNotifierWarnings()
{
    if (installed_ && --depth == 0)
        qInstallMessageHandler(previousHandler);
}
