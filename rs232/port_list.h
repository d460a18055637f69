// SPDX-License-Identifier: MIT
// The serial ports that the system lists, as each system keeps them: sysfs
// on Linux, the registry and SetupAPI on Windows. port_list_posix.cpp and
// port_list_windows.cpp.
#pragma once

#include "port_names.h"
#include "reasons.h"

#include <optional>
#include <string>
#include <vector>

std::vector<SystemPort> ListSystemPorts();

// The port of the list that a device is, following links: /dev/serial/by-id/...
// is its ttyUSB0. Empty when the system does not list it.
std::optional<SystemPort> ListedPort(const std::string& device);

// An environment variable's value as UTF-8; empty when unset.
std::string EnvironmentVariable(const std::string& name);

// The device that a port 1 to 7 is when no environment variable names one:
// the system's COMn on Windows, which keeps to its device by itself;
// elsewhere the device the port was opened on before (see HoldPort), else
// the n-th of the ports the system lists in the order of InPortOrder, as
// NumberedDevice gives it.
PortDevice SystemDeviceForPort(int port);

// Why a device that a port names is not there now: on Windows, when the
// system does not list it; elsewhere, when it does not exist. Nothing when
// it is there.
std::optional<Said> WhyNotThere(const std::string& device, bool listed);

// The ports under a sysfs tty class folder (/sys/class/tty), with their
// devices in devices (/dev): those with a driver behind them, and of the
// on-board UARTs only those that have hardware.
std::vector<SystemPort> PortsInSysfs(const std::string& ttyClass, const std::string& devices);
