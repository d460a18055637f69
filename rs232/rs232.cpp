// SPDX-License-Identifier: MIT
// The port routines: port numbers checked, then handed to the port's line.
#include "RS232.h"

#include "line_settings.h"
#include "port_list.h"
#include "port_names.h"
#include "report.h"
#include "serial_line.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::array<std::unique_ptr<SerialLine>, kHighestPort + 1>& Lines()
{
    static std::array<std::unique_ptr<SerialLine>, kHighestPort + 1> lines;
    return lines;
}

// The line of a port 1 to 7, open or not; null for any other number or a
// port never opened.
SerialLine* LineOf(int port)
{
    return IsPort(port) ? Lines()[static_cast<std::size_t>(port)].get() : nullptr;
}

// The line of a port 1 to 7 that is open; null otherwise.
SerialLine* OpenLine(int port)
{
    SerialLine* line = LineOf(port);
    return line && line->isOpen() ? line : nullptr;
}

// A failed open: the reason reported, and a line already open left closed.
int16_t Refuse(int port, const std::string& device, const Said& why)
{
    Report(port, device, why);
    if (SerialLine* line = LineOf(port))
        line->close();
    return 0;
}

Said NoSuchPort() { return {Reason::NoSuchPort, {std::to_string(kHighestPort)}}; }

// Copies text with its NUL into size bytes, cutting at a UTF-8 character's
// boundary.
void CopyOut(const std::string& text, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// Copies each part with a NUL after it into size bytes, leaving out the
// parts that do not fit whole, and NULs after them.
void CopyParts(const std::vector<std::string>& written, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    std::memset(out, 0, static_cast<std::size_t>(size));
    std::size_t used = 0;
    for (const std::string& part : written) {
        if (used + part.size() + 1 > static_cast<std::size_t>(size))
            break;
        std::memcpy(out + used, part.c_str(), part.size() + 1);
        used += part.size() + 1;
    }
}

// A reason as COMREASON gives it: the device and the details as parts, and the code.
int32_t ReasonParts(const std::string& device, const Said& said, char* out, int32_t size)
{
    std::vector<std::string> written{device};
    written.insert(written.end(), said.details.begin(), said.details.end());
    CopyParts(written, out, size);
    return static_cast<int32_t>(said.reason);
}

int16_t InputLine(int16_t port, InputLineBit bit)
{
    SerialLine* line = OpenLine(port);
    return line && (line->inputs() & bit) ? 1 : 0;
}

// The system's description of a port's device, and what the far end of an
// open line says of itself.
std::string DescriptionNow(int port, const PortNow& now)
{
    const SerialLine* line = OpenLine(port);
    const std::string signature = line ? line->signature() : std::string();
    if (signature.empty())
        return now.description;
    return now.description.empty() ? signature : now.description + ", " + signature;
}

} // namespace

extern "C" {

int16_t OPENCOM(int16_t port, int32_t baud, int16_t parity, int16_t data_bits, int16_t stop_bits,
                int16_t timeout, int16_t buffer)
{
    // The system's own receive buffers hold what arrives between two reads;
    // they are larger than any buffer number a caller can give.
    (void)buffer;
    if (!IsPort(port))
        return Refuse(port, {}, NoSuchPort());
    const PortDevice chosen = DeviceForPort(port);
    if (chosen.away)
        return Refuse(port, chosen.device, *chosen.away);
    if (chosen.device.empty())
        return Refuse(port, {}, {Reason::NoDeviceListed, {std::to_string(chosen.listed), std::to_string(port)}});
    Said reason{};
    const auto settings = LineSettingsFromCodes(baud, parity, data_bits, stop_bits, &reason);
    if (!settings)
        return Refuse(port, chosen.device, reason);
    auto& line = Lines()[static_cast<std::size_t>(port)];
    if (!line)
        line = std::make_unique<SerialLine>(port);
    if (!line->open(chosen.device, *settings, std::chrono::milliseconds(std::max<int16_t>(timeout, 0))))
        return 0;
    if (chosen.numbered)
        HoldPort(port, *chosen.numbered);
    return 1;
}

void CLOSECOM(int16_t port)
{
    if (SerialLine* line = LineOf(port))
        line->close();
}

void SENDBYTE(int16_t port, int16_t value)
{
    if (SerialLine* line = OpenLine(port))
        line->send(value);
}

int16_t READBYTE(int16_t port)
{
    SerialLine* line = LineOf(port);
    return line ? static_cast<int16_t>(line->read()) : -1;
}

void DTR(int16_t port, int16_t on)
{
    if (SerialLine* line = OpenLine(port))
        line->setDataTerminalReady(on != 0);
}

void RTS(int16_t port, int16_t on)
{
    if (SerialLine* line = OpenLine(port))
        line->setRequestToSend(on != 0);
}

void TXD(int16_t port, int16_t on)
{
    if (SerialLine* line = OpenLine(port))
        line->setBreak(on != 0);
}

int16_t CTS(int16_t port) { return InputLine(port, kClearToSend); }

int16_t DSR(int16_t port) { return InputLine(port, kDataSetReady); }

int16_t RI(int16_t port) { return InputLine(port, kRingIndicator); }

int16_t DCD(int16_t port) { return InputLine(port, kCarrierDetect); }

int16_t INPUTS(int16_t port)
{
    SerialLine* line = OpenLine(port);
    return static_cast<int16_t>(line ? line->inputs() : 0);
}

int32_t COMREPORT(int16_t port, char* text, int32_t size)
{
    const LastReport last = LastReportFor(port);
    CopyOut(last.text, text, size);
    return last.count;
}

int16_t COMDEVICE(int16_t port, char* text, int32_t size)
{
    if (!IsPort(port)) {
        CopyOut(Words(NoSuchPort()), text, size);
        return 0;
    }
    const PortNow now = DescribePort(port);
    if (now.missing) {
        CopyOut(Words(*now.missing, now.device), text, size);
        return 0;
    }
    const std::string description = DescriptionNow(port, now);
    CopyOut(description.empty() ? now.device : now.device + " (" + description + ")", text, size);
    return 1;
}

int32_t COMREASON(int16_t port, int16_t asked, char* parts, int32_t size)
{
    if (!IsPort(port))
        return ReasonParts({}, NoSuchPort(), parts, size);
    if (asked == RS232_LAST_REPORT) {
        const LastReport last = LastReportFor(port);
        if (last.said)
            return ReasonParts(last.device, *last.said, parts, size);
        CopyParts({last.device}, parts, size);
        return RS232_NO_REASON;
    }
    const PortNow now = DescribePort(port);
    if (now.missing)
        return ReasonParts(now.device, *now.missing, parts, size);
    CopyParts({now.device, DescriptionNow(port, now)}, parts, size);
    return RS232_NO_REASON;
}

} // extern "C"
