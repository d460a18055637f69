// SPDX-License-Identifier: MIT
#include "port_names.h"

#include "network_link.h"
#include "port_list.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

bool IsUsbAdapter(const std::string& name)
{
    return StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM");
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Runs of digits compare by their value, so ttyUSB2 comes before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros are skipped, then the longer run of digits is the larger number and
            // runs of equal length compare as text: "ttyS2" against "ttyS10" compares "2" with
            // "10" and comes first, while "a01" and "a1" tie.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            const std::string numberA = a.substr(i, endA - i);
            const std::string numberB = b.substr(j, endB - j);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (numberA != numberB)
                return numberA < numberB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out, the one with fewer characters left comes first, so "ttyS" sorts
    // before "ttyS1".
    return a.size() - i < b.size() - j;
}

} // namespace

bool BeforeInPortOrder(const std::string& a, const std::string& b)
{
    const bool usbA = IsUsbAdapter(a);
    const bool usbB = IsUsbAdapter(b);
    // Names of USB adapters come before all others, so ttyUSB5 sorts before ttyS0; within each
    // group the order is natural.
    if (usbA != usbB)
        return usbA;
    return NaturalLess(a, b);
}

std::vector<std::string> InPortOrder(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), BeforeInPortOrder);
    return names;
}

PortDevice DeviceForPort(int port)
{
    // A non-empty RS232_COMn variable names the device as it stands, unchecked; unset or empty
    // leaves the choice to the system.
    const std::string chosen = EnvironmentVariable("RS232_COM" + std::to_string(port));
    if (chosen.empty())
        return SystemDeviceForPort(port);
    PortDevice named;
    named.device = chosen;
    return named;
}

namespace {

std::map<int, SystemPort>& Held()
{
    // A function-local static, built on first use, keeps each port's last opened device for the
    // whole process.
    static std::map<int, SystemPort> held;
    return held;
}

} // namespace

// A port opened again replaces what it held before.
void HoldPort(int port, const SystemPort& opened) { Held()[port] = opened; }

const std::map<int, SystemPort>& HeldPorts() { return Held(); }

PortDevice NumberedDevice(int port, const std::vector<SystemPort>& inOrder, const std::map<int, SystemPort>& held)
{
    PortDevice chosen;
    // The count covers every listed port, held ones included; it is what NothingThere reports.
    chosen.listed = static_cast<int>(inOrder.size());
    const auto isHeld = [&held](const SystemPort& listed) {
        return std::any_of(held.begin(), held.end(), [&listed](const auto& each) { return each.second.identity == listed.identity; });
    };
    // A held port follows its adapter by identity, so a device renamed from ttyUSB0 to ttyUSB1
    // keeps its number; when the identity is not listed, the remembered device comes back with a
    // DeviceAway reason.
    if (const auto own = held.find(port); own != held.end()) {
        const auto there = std::find_if(inOrder.begin(), inOrder.end(),
                                        [&own](const SystemPort& listed) { return listed.identity == own->second.identity; });
        if (there != inOrder.end()) {
            chosen.device = there->device;
            chosen.description = there->description;
            chosen.numbered = *there;
            return chosen;
        }
        const SystemPort& away = own->second;
        chosen.device = away.device;
        chosen.description = away.description;
        chosen.away = Said{Reason::DeviceAway, {std::to_string(port), away.description.empty() ? away.name : away.description}};
        return chosen;
    }
    // Listed ports that any number holds are skipped, and numbers already held are passed over:
    // with port 1 holding A and the list A, B, C, B becomes 2 and C becomes 3.
    int number = 0;
    for (const SystemPort& listed : inOrder) {
        if (isHeld(listed))
            continue;
        do
            ++number;
        while (held.count(number));
        if (number == port) {
            chosen.device = listed.device;
            chosen.description = listed.description;
            chosen.numbered = listed;
            break;
        }
    }
    // A port beyond the numbered ones comes back with an empty device.
    return chosen;
}

PortNow DescribePort(int port)
{
    const PortDevice chosen = DeviceForPort(port);
    PortNow now{chosen.device, {}, chosen.away};
    // A device that is away keeps its remembered description and is not checked further.
    if (chosen.away) {
        now.description = chosen.description;
        return now;
    }
    if (now.device.empty()) {
        now.missing = Said{Reason::NothingThere, {std::to_string(chosen.listed)}};
        return now;
    }
    // A network address is only parsed, never looked for in the system's list.
    if (IsNetworkAddress(now.device)) {
        if (ParseNetworkAddress(now.device))
            now.description = kNetworkPortDescription;
        else
            now.missing = Said{Reason::NotAnAddress, {}};
        return now;
    }
    const std::optional<SystemPort> known = ListedPort(now.device);
    now.missing = WhyNotThere(now.device, known.has_value());
    if (known)
        now.description = known->description;
    return now;
}
