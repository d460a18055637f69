// SPDX-License-Identifier: MIT
#include "report.h"

#include "port_names.h"

#include <array>
#include <cstdio>

namespace {

// Built on first use, with one slot per COM number; slot 0 is never written because IsPort rejects
// 0.
std::array<LastReport, kHighestPort + 1>& Reports()
{
    static std::array<LastReport, kHighestPort + 1> reports;
    return reports;
}

} // namespace

void Report(int port, const std::string& device, const Said& what)
{
    std::string text = "COM" + std::to_string(port);
    if (!device.empty())
        text += " (" + device + ")";
    text += ": " + Words(what, device);
    std::fprintf(stderr, "RS232: %s\n", text.c_str());
    std::fflush(stderr);
    // Every report reaches standard error, but only ports 1 to 7 are kept, each slot counting its
    // reports.
    if (IsPort(port)) {
        LastReport& last = Reports()[static_cast<std::size_t>(port)];
        ++last.count;
        last.text = std::move(text);
        last.said = what;
        last.device = device;
    }
}

// Returns a copy; a port outside 1 to 7 gets an empty report with count 0.
LastReport LastReportFor(int port) { return IsPort(port) ? Reports()[static_cast<std::size_t>(port)] : LastReport{}; }
