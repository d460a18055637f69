// SPDX-License-Identifier: MIT
// Which device stands behind COM1 to COM7.
#pragma once

#include "reasons.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Ports are COM1 to COM7, numbered 1 to 7.
constexpr int kHighestPort = 7;
inline bool IsPort(int port) { return port >= 1 && port <= kHighestPort; }

struct SystemPort;

// Which device a port number names.
struct PortDevice {
    // What to open; empty when there is none. When the device is away, the
    // one it was last.
    std::string device;
    // How many ports the system lists, when that was asked.
    int listed = 0;
    // The port keeps to a device that is not there now: why it opens nothing.
    std::optional<Said> away;
    // What the system calls the device; may be empty.
    std::string description;
    // RS232_COMn names the device: the number is not the system's to keep.
    bool named = false;
};

// The device for a port 1 to 7: RS232_COMn from the environment when set;
// otherwise SystemDeviceForPort.
PortDevice DeviceForPort(int port);

// Which of the listed ports (in InPortOrder) a port number names, where the
// numbers in held keep to the devices they were opened on. A held number
// names its own device wherever the system lists it now, and nothing else
// while it is away. The other numbers go in order to the listed ports that
// no number holds, so a device that comes while another's number is held
// takes the next free number.
PortDevice NumberedDevice(int port, const std::vector<SystemPort>& inOrder, const std::map<int, SystemPort>& held);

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
