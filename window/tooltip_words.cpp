// SPDX-License-Identifier: MIT
#include "tooltip_words.h"

#include "RS232.h"

#include <QCoreApplication>

namespace {

// The context of these words for translators.
class Tooltips {
    // Q_DECLARE_TR_FUNCTIONS gives this otherwise empty class a static tr(), so every text below
    // is looked up under the context "Tooltips", the same context that the QT_TRANSLATE_NOOP marks
    // name.
    Q_DECLARE_TR_FUNCTIONS(Tooltips)
};

// The parity code comes as text because it is one of a reason's parts. A text that is not an
// integer, or that lies outside 0 to 4, is shown as given: "7" gives "parity code 7" and "x" gives
// "parity code x".
QString ParityName(const QString& code)
{
    // QT_TRANSLATE_NOOP only marks these texts for extraction and leaves them in English;
    // Tooltips::tr translates the one that is picked. The table order is the code order: 0 none, 1
    // odd, 2 even, 3 mark, 4 space.
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("Tooltips", "no parity"),
                                         QT_TRANSLATE_NOOP("Tooltips", "odd parity"),
                                         QT_TRANSLATE_NOOP("Tooltips", "even parity"),
                                         QT_TRANSLATE_NOOP("Tooltips", "mark parity"),
                                         QT_TRANSLATE_NOOP("Tooltips", "space parity")};
    bool number = false;
    // toInt sets number to whether the whole text read as an integer, so an empty part gives false
    // and the fallback text.
    const int index = code.toInt(&number);
    // The bound 5 must stay equal to kNames's entry count. && tests left to right, so kNames is
    // indexed only after a good read and an in-range check.
    return number && index >= 0 && index < 5 ? Tooltips::tr(kNames[index]) : Tooltips::tr("parity code %1").arg(code);
}

QString StopBitsName(std::int16_t code)
{
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("Tooltips", "1 stop bit"),
                                         QT_TRANSLATE_NOOP("Tooltips", "1.5 stop bits"),
                                         QT_TRANSLATE_NOOP("Tooltips", "2 stop bits")};
    // Codes 0 to 2 index the table; any other code, such as -1 or 3, is worded with its number.
    return code >= 0 && code < 3 ? Tooltips::tr(kNames[code]) : Tooltips::tr("stop-bits code %1").arg(code);
}

// The reason alone, its details in place.
QString ReasonInWords(std::int32_t code, const QStringList& parts)
{
    // Part 0 is the device; only the two cases that name the device itself use it.
    const QString device = parts.value(0);
    // QStringList::value returns an empty string for an index past the end, so a reason with fewer
    // parts than its text expects still formats, with empty places.
    const auto detail = [&parts](int n) { return parts.value(n); };
    // Each case returns its own sentence, and any code not listed falls to default.
    switch (code) {
    case RS232_NO_SUCH_PORT: return Tooltips::tr("there is no such port; ports are COM1 to COM%1").arg(detail(1));
    case RS232_NO_DEVICE_LISTED:
        // arg with two strings fills %1 and %2 in one pass, so a part that itself contains "%1" is
        // not filled again, as it would be with chained arg calls.
        return Tooltips::tr("no serial port is there (the system lists %1); set RS232_COM%2 to a device to choose one")
            .arg(detail(1), detail(2));
    case RS232_BAUD_NOT_A_RATE: return Tooltips::tr("the baud rate %1 is not a rate; it must be above 0").arg(detail(1));
    case RS232_PARITY_CODE:
        return Tooltips::tr("the parity code %1 is none of 0 none, 1 odd, 2 even, 3 mark, 4 space").arg(detail(1));
    case RS232_DATA_BITS: return Tooltips::tr("%1 data bits is not a setting; a serial port has 5 to 8").arg(detail(1));
    case RS232_STOP_BITS_CODE:
        return Tooltips::tr("the stop-bits code %1 is none of 0 one, 1 one and a half, 2 two").arg(detail(1));
    case RS232_ONE_AND_A_HALF_STOP_BITS:
        return Tooltips::tr("one and a half stop bits go only with 5 data bits, not %1").arg(detail(1));
    case RS232_TWO_STOP_BITS: return Tooltips::tr("two stop bits go only with 6 to 8 data bits, not 5");
    case RS232_DEVICE_MISSING: return Tooltips::tr("the device does not exist; is the cable plugged in?");
    case RS232_BUSY: return Tooltips::tr("the port is busy: another program has it open");
    case RS232_LOCKED_BY_PROGRAM: return Tooltips::tr("the port is busy: program %1 has it locked (%2)").arg(detail(1), detail(2));
    case RS232_STALE_LOCK:
        // arg fills every place of a marker, so the lock file's name appears in both the message
        // and the rm command.
        return Tooltips::tr("the port is locked by %1, left by program %2, which has ended; remove that file (sudo rm %1)")
            .arg(detail(1), detail(2));
    case RS232_PERMISSION_DENIED:
        return Tooltips::tr("permission denied; join the dialout group (sudo usermod -aG dialout $USER) and log in again");
    case RS232_CANNOT_OPEN: return Tooltips::tr("cannot be opened: %1").arg(detail(1));
    case RS232_NOT_A_SERIAL_PORT: return Tooltips::tr("is not a serial port: %1").arg(detail(1));
    case RS232_CANNOT_SET_UP: return Tooltips::tr("cannot be set up: %1").arg(detail(1));
    case RS232_REFUSES_SETTINGS:
        // Parts 1 to 3 are what the device runs at, and parts 4 to 6 what was asked: data bits,
        // parity code and stop-bits code each, with the codes put into words.
        return Tooltips::tr("refuses these line settings: it runs at %1 data bits, %2, %3; asked %4 data bits, %5, %6")
            .arg(detail(1), ParityName(detail(2)), StopBitsName(detail(3).toShort()), detail(4), ParityName(detail(5)),
                 StopBitsName(detail(6).toShort()));
    case RS232_REFUSES_BAUD_RATE: return Tooltips::tr("refuses the baud rate %1: %2").arg(detail(1), detail(2));
    case RS232_REFUSES_BAUD_RATE_OR_SETTINGS:
        return Tooltips::tr("refuses the baud rate %1 or these line settings: %2").arg(detail(1), detail(2));
    case RS232_BAUD_RATE_OFF: return Tooltips::tr("refuses the baud rate %1: the device runs at %2 baud").arg(detail(1), detail(2));
    case RS232_VANISHED:
        return Tooltips::tr("the device went away (cable pulled?); receiving stopped, open the port again when it is back");
    case RS232_NOT_A_BYTE: return Tooltips::tr("%1 is not a byte; nothing was sent").arg(detail(1));
    case RS232_NOTHING_THERE:
        // Only the part "1" takes the singular; any other text, the empty one included, takes the
        // plural.
        return detail(1) == QLatin1String("1") ? Tooltips::tr("nothing is there (the system lists 1 serial port)")
                                               : Tooltips::tr("nothing is there (the system lists %1 serial ports)").arg(detail(1));
    case RS232_DEVICE_DOES_NOT_EXIST: return Tooltips::tr("%1, which does not exist").arg(device);
    case RS232_DEVICE_NOT_LISTED: return Tooltips::tr("%1, which the system does not list").arg(device);
    case RS232_NOT_SENT: return Tooltips::tr("the byte %1 was not sent: the device took nothing within %2 ms").arg(detail(1), detail(2));
    case RS232_DEVICE_MISSING_LISTED:
        return Tooltips::tr("the device does not exist; the system lists %1: set RS232_COM%2 to one of them to use it as COM%2")
            .arg(detail(1), detail(2));
    case RS232_NOT_AN_ADDRESS: return Tooltips::tr("is not a network address; write rfc2217://HOST:PORT");
    case RS232_UNKNOWN_HOST: return Tooltips::tr("the host %1 is not known: %2").arg(detail(1), detail(2));
    case RS232_NOTHING_LISTENING: return Tooltips::tr("nothing listens there; is the server running?");
    case RS232_NO_ANSWER: return Tooltips::tr("the server does not answer within %1 ms").arg(detail(1));
    case RS232_SERVER_SILENT: return Tooltips::tr("the server does not answer the line settings (is it an RFC 2217 server?)");
    case RS232_CONNECTION_CLOSED:
        return Tooltips::tr("the server closed the connection; receiving stopped, open the port again when it is back");
    case RS232_SERVER_HUNG_UP:
        return Tooltips::tr("the server closed the connection at once; is the port in use by someone else?");
    case RS232_SERVER_REFUSES_COM_PORT:
        return Tooltips::tr("the server refuses Com Port Control: it serves no serial port (is it an RFC 2217 server?)");
    case RS232_SERVER_FLOODS:
        return Tooltips::tr("the server sent more than %1 bytes before it answered the line settings").arg(detail(1));
    case RS232_CONTROL_NOT_SENT:
        // Part 2 being "1" means the line was to be switched on, anything else off; part 1 names
        // the line.
        return detail(2) == QLatin1String("1")
            ? Tooltips::tr("%1 on was not sent: the server has not taken what was sent before").arg(detail(1))
            : Tooltips::tr("%1 off was not sent: the server has not taken what was sent before").arg(detail(1));
    case RS232_DEVICE_AWAY:
        return Tooltips::tr("the device of COM%1 (%2) is not plugged in; COM%1 stays with it and opens no other port")
            .arg(detail(1), detail(2));
    // Leaves out the device and joins the rest, e.g. code 99 with parts "/dev/x", "a", "b" gives
    // "reason 99 (a, b)".
    default: return Tooltips::tr("reason %1 (%2)").arg(code).arg(parts.mid(1).join(QStringLiteral(", ")));
    }
}

} // namespace

QString ReportInWords(std::int16_t port, std::int32_t code, const QStringList& parts)
{
    // Port 1 with part 0 "/dev/ttyUSB0" gives "COM1 (/dev/ttyUSB0)", and an empty part 0 gives
    // just "COM1". This prefix holds no words to translate, so it does not go through tr.
    const QString where = parts.value(0).isEmpty() ? QStringLiteral("COM%1").arg(port)
                                                   : QStringLiteral("COM%1 (%2)").arg(port).arg(parts.value(0));
    // Two-string arg again, so that %-markers inside the reason stay as they are.
    return QStringLiteral("%1: %2").arg(where, ReasonInWords(code, parts));
}

QString DeviceInWords(std::int32_t code, const QStringList& parts)
{
    // Any code other than RS232_NO_REASON means there is no device, and the reason is worded in
    // its place.
    if (code != RS232_NO_REASON)
        return ReasonInWords(code, parts);
    // With a device present, part 0 is its name and part 1 its description, which is put in
    // brackets only when it is non-empty.
    return parts.value(1).isEmpty() ? parts.value(0) : QStringLiteral("%1 (%2)").arg(parts.value(0), parts.value(1));
}

QString FaultInWords(const OpenFault& fault, const QString& text)
{
    static const char* const kLists[] = {QT_TRANSLATE_NOOP("Tooltips", "port"),
                                         QT_TRANSLATE_NOOP("Tooltips", "baud rate"),
                                         QT_TRANSLATE_NOOP("Tooltips", "parity code"),
                                         QT_TRANSLATE_NOOP("Tooltips", "data bits"),
                                         QT_TRANSLATE_NOOP("Tooltips", "stop-bits code"),
                                         QT_TRANSLATE_NOOP("Tooltips", "buffer number")};
    // fault.list says which list's text failed. An index past the six entries gives an empty name
    // rather than reading beyond the table.
    const QString list = fault.list < std::size(kLists) ? Tooltips::tr(kLists[fault.list]) : QString();
    // Each Kind has its own sentence. The empty return after the switch is for a value outside the
    // listed kinds.
    switch (fault.kind) {
    case OpenFault::Kind::TooLargeToRead: return Tooltips::tr("The %1 \"%2\" is too large to be read as a number.").arg(list, text);
    case OpenFault::Kind::NotAPortNumber:
        return Tooltips::tr("The %1 \"%2\" is too large to be read as a port number.").arg(list, text);
    case OpenFault::Kind::NoPort:
        return Tooltips::tr("The %1 \"%2\" names no port: the port is its number And 7, which is 0. Pick COM1 to COM7.")
            .arg(list, text);
    case OpenFault::Kind::BeyondInt32:
        return Tooltips::tr("The %1 \"%2\" does not fit: it must lie within -2147483648 to 2147483647.").arg(list, text);
    case OpenFault::Kind::BeyondInt16:
        return Tooltips::tr("The %1 \"%2\" does not fit: it must lie within -32768 to 32767.").arg(list, text);
    }
    return {};
}

QString SettingsInWords(const OpenArguments& call)
{
    // Chained arg calls each fill the lowest marker that is left: the baud rate fills %1, the data
    // bits %2, and the two names %3 and %4. The parity is turned into text so that ParityName can
    // read it.
    return Tooltips::tr("%1 baud, %2 data bits, %3, %4")
        .arg(call.baudRate)
        .arg(call.dataBits)
        .arg(ParityName(QString::number(call.parity)), StopBitsName(call.stopBits));
}

// Starts with ". " because it is appended directly after a report's text to end that sentence.
QString PlugBackIn() { return Tooltips::tr(". Plug the cable back in and click \"Otevřít COM\"."); }
