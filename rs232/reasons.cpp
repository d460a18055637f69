// SPDX-License-Identifier: MIT
#include "reasons.h"

#include <cstddef>
#include <cstring>

namespace {

// Pairs a reason with its template, whose markers Words fills in; a marker's digit is a one-based
// index into Said::details.
struct Text {
    Reason reason;
    const char* words;
};

// TextOf searches this table from the top, so the order of entries does not matter; a reason
// listed twice would always get its first text.
constexpr Text kTexts[] = {
    {Reason::NoSuchPort, "there is no such port; ports are COM1 to COM%1"},
    {Reason::NoDeviceListed, "no serial port is there (the system lists %1); set RS232_COM%2 to a device to choose one"},
    {Reason::BaudNotARate, "the baud rate %1 is not a rate; it must be above 0"},
    {Reason::ParityCode, "the parity code %1 is none of 0 none, 1 odd, 2 even, 3 mark, 4 space"},
    {Reason::DataBits, "%1 data bits is not a setting; a serial port has 5 to 8"},
    {Reason::StopBitsCode, "the stop-bits code %1 is none of 0 one, 1 one and a half, 2 two"},
    {Reason::OneAndAHalfStopBits, "one and a half stop bits go only with 5 data bits, not %1"},
    {Reason::TwoStopBits, "two stop bits go only with 6 to 8 data bits, not 5"},
    {Reason::DeviceMissing, "the device does not exist; is the cable plugged in?"},
    {Reason::Busy, "the port is busy: another program has it open"},
    {Reason::LockedByProgram, "the port is busy: program %1 has it locked (%2)"},
    {Reason::StaleLock, "the port is locked by %1, left by program %2, which has ended; remove that file (sudo rm %1)"},
    {Reason::PermissionDenied,
     "permission denied; join the dialout group (sudo usermod -aG dialout $USER) and log in again"},
    {Reason::CannotOpen, "cannot be opened: %1"},
    {Reason::NotASerialPort, "is not a serial port: %1"},
    {Reason::CannotSetUp, "cannot be set up: %1"},
    {Reason::RefusesSettings, "refuses these line settings: it runs at %1 data bits, %P2, %T3; asked %4 data bits, %P5, %T6"},
    {Reason::RefusesBaudRate, "refuses the baud rate %1: %2"},
    {Reason::RefusesBaudRateOrSettings, "refuses the baud rate %1 or these line settings: %2"},
    {Reason::BaudRateOff, "refuses the baud rate %1: the device runs at %2 baud"},
    {Reason::Vanished, "the device went away (cable pulled?); receiving stopped, open the port again when it is back"},
    {Reason::NotAByte, "%1 is not a byte; nothing was sent"},
    {Reason::NothingThere, "nothing is there (the system lists %1 serial port%S1)"},
    {Reason::DeviceDoesNotExist, "%D, which does not exist"},
    {Reason::DeviceNotListed, "%D, which the system does not list"},
    {Reason::NotSent, "the byte %1 was not sent: the device took nothing within %2 ms"},
    {Reason::DeviceMissingListed,
     "the device does not exist; the system lists %1: set RS232_COM%2 to one of them to use it as COM%2"},
    {Reason::NotAnAddress, "is not a network address; write rfc2217://HOST:PORT"},
    {Reason::UnknownHost, "the host %1 is not known: %2"},
    {Reason::NothingListening, "nothing listens there; is the server running?"},
    {Reason::NoAnswer, "the server does not answer within %1 ms"},
    {Reason::ServerSilent, "the server does not answer the line settings (is it an RFC 2217 server?)"},
    {Reason::ConnectionClosed,
     "the server closed the connection; receiving stopped, open the port again when it is back"},
    {Reason::ServerHungUp, "the server closed the connection at once; is the port in use by someone else?"},
    {Reason::DeviceAway, "the device of COM%1 (%2) is not plugged in; COM%1 stays with it and opens no other port"},
    {Reason::ServerRefusesComPort,
     "the server refuses Com Port Control: it serves no serial port (is it an RFC 2217 server?)"},
    {Reason::ServerFloods, "the server sent more than %1 bytes before it answered the line settings"},
    {Reason::ControlNotSent, "%1 %O2 was not sent: the server has not taken what was sent before"},
};

// Uses a linear search over kTexts; a reason with no entry gives the empty text, so Words then
// returns an empty string rather than failing.
const char* TextOf(Reason reason)
{
    for (const Text& text : kTexts) {
        if (text.reason == reason)
            return text.words;
    }
    return "";
}

// Only a single digit 0 to 4 is named; anything else falls back to the raw code. For example, "2"
// gives "even parity", "7" gives "parity code 7", and "12" (two characters, so index -1) gives
// "parity code 12".
std::string ParityName(const std::string& code)
{
    static const char* const kNames[] = {"no parity", "odd parity", "even parity", "mark parity", "space parity"};
    const int index = code.size() == 1 ? code[0] - '0' : -1;
    return index >= 0 && index < 5 ? kNames[index] : "parity code " + code;
}

// Works like ParityName with three names. For example, "1" gives "1.5 stop bits", while "-1" is
// two characters long and so gives "stop-bits code -1".
std::string StopBitsName(const std::string& code)
{
    static const char* const kNames[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
    const int index = code.size() == 1 ? code[0] - '0' : -1;
    return index >= 0 && index < 3 ? kNames[index] : "stop-bits code " + code;
}

} // namespace

const char kNetworkPortDescription[] = "a serial port over the network";

std::string Words(const Said& said, const std::string& device)
{
    std::string words;
    // Walks the template one character at a time; each branch below leaves c on the last character
    // it consumed, so the loop's ++c moves past it.
    for (const char* c = TextOf(said.reason); *c; ++c) {
        // The letter after '%' when it is P, S, O or T. The c[1] test is needed because strchr
        // also finds the string's own terminator, so a '%' at the very end would otherwise count
        // as a kind.
        const char kind = c[0] == '%' && std::strchr("PSOT", c[1]) && c[1] ? c[1] : '\0';
        // Points at the detail digit: two places on for "%P2", one for "%2". When '%' is the last
        // character, this is the terminator, which can still be read.
        const char* digit = kind ? c + 2 : c + 1;
        // Zero-based detail index. For a character that is not a digit this number means nothing,
        // which is why the next branch checks the digit's range before using it.
        const std::size_t detail = static_cast<std::size_t>(*digit - '1');
        // "%D" takes the device; ++c steps over the 'D'. When the device is empty, the marker
        // simply disappears.
        if (c[0] == '%' && c[1] == 'D') {
            words += device;
            ++c;
        } else if (c[0] == '%' && *digit >= '1' && *digit <= '9' && detail < said.details.size()) {
            const std::string& value = said.details[detail];
            // For example, RefusesSettings with details {"8","0","0","7","2","1"} turns "%P5" into
            // details[4] = "2", which reads "even parity". "%S1" gives "s" for anything but "1",
            // so the output is "1 serial port" but "2 serial ports". "%O2" gives "on" only for
            // exactly "1".
            words += kind == 'P'   ? ParityName(value)
                : kind == 'T' ? StopBitsName(value)
                : kind == 'S' ? (value == "1" ? "" : "s")
                : kind == 'O' ? (value == "1" ? "on" : "off")
                              : value;
            // Resumes after the digit, so only indices 1 to 9 exist: "%12" reads detail 1 and then
            // copies a literal "2".
            c = digit;
        } else {
            words += *c;
        }
    }
    return words;
}
