// SPDX-License-Identifier: MIT
// The library's one voice: a line on standard error per event, and the last
// of them kept for each port, for a window that shows it.
#pragma once

#include "reasons.h"

#include <optional>
#include <string>

// Writes "RS232: COMn (device): what" as one line on standard error; without
// " (device)" when the device is empty.
void Report(int port, const std::string& device, const Said& what);

struct LastReport {
    // How many reports there have been for the port; 0 when none.
    int count = 0;
    // The last, as on standard error without "RS232: ".
    std::string text;
    // The same as a reason, and the device it names.
    std::optional<Said> said;
    std::string device;
};

// The last report for a port 1 to 7.
LastReport LastReportFor(int port);
