// SPDX-License-Identifier: MIT
// Which device stands behind COM1 to COM7.
#pragma once

#include "reasons.h"

#include <optional>
#include <string>
#include <vector>

// Ports are COM1 to COM7, numbered 1 to 7.
constexpr int kHighestPort = 7;
inline bool IsPort(int port) { return port >= 1 && port <= kHighestPort; }

// The device for a port 1 to 7: RS232_COMn from the environment when set;
// otherwise the system's COMn on Windows, and elsewhere the n-th of the
// ports the system lists, in InPortOrder. Empty when there is none; then
// *listed says how many ports the system lists.
std::string DeviceForPort(int port, int* listed);

// System port names (ttyS0, ttyUSB1 ...) in the order that COM1 to COM7
// take them: USB adapters first, then the rest, each group in natural order
// (ttyUSB2 before ttyUSB10).
std::vector<std::string> InPortOrder(std::vector<std::string> names);

struct PortNow {
    // The device that the port names; empty when none.
    std::string device;
    // The system's description of it; may be empty.
    std::string description;
    // Why no device is there; empty when one is.
    std::optional<Said> missing;
};

// The device behind a port 1 to 7 at this moment, or why there is none.
PortNow DescribePort(int port);
