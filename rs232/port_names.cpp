#include "port_names.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

bool IsUsbAdapter(const QString& name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"))
        || name.startsWith(QLatin1String("cu.usb"));
}

// Runs of digits compare by their value, so ttyUSB2 comes before ttyUSB10.
bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            const QString numberA = a.mid(startA, i - startA);
            const QString numberB = b.mid(startB, j - startB);
            const unsigned long long valueA = numberA.toULongLong();
            const unsigned long long valueB = numberB.toULongLong();
            if (valueA != valueB)
                return valueA < valueB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

} // namespace

QStringList InPortOrder(QStringList names)
{
    if (std::any_of(names.cbegin(), names.cend(), [](const QString& n) { return n.startsWith(QLatin1String("cu.")); }))
        names.removeIf([](const QString& n) { return n.startsWith(QLatin1String("tty.")); });

    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const bool usbA = IsUsbAdapter(a);
        const bool usbB = IsUsbAdapter(b);
        if (usbA != usbB)
            return usbA;
        return NaturalLess(a, b);
    });
    return names;
}

QString DeviceForPort(int port, int* listed)
{
    *listed = 0;
    const QString chosen = qEnvironmentVariable(qPrintable(QStringLiteral("RS232_COM%1").arg(port)));
    if (!chosen.isEmpty())
        return chosen;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    const auto ports = QSerialPortInfo::availablePorts();
    QStringList names;
    for (const auto& info : ports)
        names << info.portName();
    names = InPortOrder(names);
    *listed = int(names.size());
    if (port > names.size())
        return {};
    const QString name = names.at(port - 1);
    for (const auto& info : ports) {
        if (info.portName() == name)
            return info.systemLocation();
    }
    return {};
#endif
}

QString DescribePort(int port, bool* there)
{
    int listed = 0;
    const QString device = DeviceForPort(port, &listed);
    *there = false;
    if (device.isEmpty())
        return QStringLiteral("nothing is there (the system lists %1 serial port%2)")
            .arg(listed)
            .arg(listed == 1 ? QString() : QStringLiteral("s"));
    const QSerialPortInfo info(device);
#ifdef Q_OS_WIN
    if (info.isNull())
        return QStringLiteral("%1, which the system does not list").arg(device);
#else
    if (!QFileInfo::exists(device))
        return QStringLiteral("%1, which does not exist").arg(device);
#endif
    *there = true;
    const QString description = info.isNull() ? QString() : info.description();
    return description.isEmpty() ? device : QStringLiteral("%1 (%2)").arg(device, description);
}
