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

// A serial port as the system lists it (port_list.h).
struct SystemPort {
    // ttyUSB0, COM3.
    std::string name;
    // What to open: /dev/ttyUSB0, COM3.
    std::string device;
    // What the system calls it, such as "FT232R USB UART"; may be empty.
    std::string description;
    // What tells this device from every other, wherever the system puts it:
    // a USB adapter's vendor, product and serial number (or, without one,
    // the USB port it is plugged into); a built-in port's name.
    std::string identity;
};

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
    // The port of the system's list that the number took, which an open
    // then holds to it; none where RS232_COMn names the device, or where
    // the system numbers its ports itself (Windows).
    std::optional<SystemPort> numbered;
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

// Keeps a port's number to the port of the list that it was just opened
// on, for as long as the program runs, as Windows keeps a COM number to its
// device.
void HoldPort(int port, const SystemPort& opened);
// The numbers held so far, each to its port.
const std::map<int, SystemPort>& HeldPorts();

// System port names (ttyS0, ttyUSB1 ...) in the order that COM1 to COM7
// take them: USB adapters first, then the rest, each group in natural order
// (ttyUSB2 before ttyUSB10).
std::vector<std::string> InPortOrder(std::vector<std::string> names);
// Whether one port name comes before another in that order.
bool BeforeInPortOrder(const std::string& a, const std::string& b);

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
