// SPDX-License-Identifier: MIT
#include "port_list.h"
#include "port_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

std::string Resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}


std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, Closer> dir(::opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// A sysfs attribute's first line; empty when there is none.
std::string Attribute(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The nearest of the port's device folder and the few above it that has
// the attribute: where a USB device sits above its interface. Empty when
// none has it.
std::string FolderUpWith(const std::string& deviceFolder, const char* attribute)
{
    std::string folder = deviceFolder;
    for (int up = 0; up < 4 && folder.size() > 1; ++up) {
        if (!Attribute(folder + "/" + attribute).empty())
            return folder;
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return {};
}

// What users know a port by: the USB device's product string ("FT232R USB
// UART", "CP2102 USB to UART Bridge Controller"); else the interface's own
// name.
std::string Description(const std::string& deviceFolder)
{
    const std::string usb = FolderUpWith(deviceFolder, "product");
    return usb.empty() ? Attribute(deviceFolder + "/interface") : Attribute(usb + "/product");
}

// A USB adapter is known by its vendor, product and serial number; without
// a serial number, by the USB port it is plugged into (the device's folder
// name, "1-1.2"), which stays when it is pulled and put back into the same
// socket. Any other port by its name.
std::string Identity(const std::string& deviceFolder, const std::string& name)
{
    const std::string usb = FolderUpWith(deviceFolder, "idVendor");
    if (usb.empty())
        return name;
    const std::string serial = Attribute(usb + "/serial");
    return "usb " + Attribute(usb + "/idVendor") + ":" + Attribute(usb + "/idProduct") + " "
        + (serial.empty() ? "at " + usb.substr(usb.find_last_of('/') + 1) : "serial " + serial);
}

std::vector<SystemPort> InOrder(std::vector<SystemPort> ports)
{
    std::sort(ports.begin(), ports.end(),
              [](const SystemPort& a, const SystemPort& b) { return BeforeInPortOrder(a.name, b.name); });
    return ports;
}

} // namespace

std::vector<SystemPort> PortsInSysfs(const std::string& ttyClass, const std::string& devices)
{
    std::vector<SystemPort> ports;
    for (const std::string& name : Entries(ttyClass)) {
        const std::string entry = ttyClass + "/" + name;
        // Virtual terminals, pseudo-terminals and the console have no device behind them.
        if (!Exists(entry + "/device/driver"))
            continue;
        // The 8250 driver lists every UART the board might have; a "type" of
        // 0 (unknown) means none answered there. Such a port is never opened,
        // not even to ask.
        const std::string type = Attribute(entry + "/type");
        if (type == "0")
            continue;
        const std::string device = Resolved(entry + "/device");
        ports.push_back({name, devices + "/" + name, Description(device), Identity(device, name)});
    }
    return ports;
}

std::vector<SystemPort> ListSystemPorts() { return PortsInSysfs("/sys/class/tty", "/dev"); }


std::optional<SystemPort> ListedPort(const std::string& device)
{
    const std::string resolved = Resolved(device);
    if (resolved.empty())
        return std::nullopt;
    for (const SystemPort& port : ListSystemPorts()) {
        if (port.device == resolved || Resolved(port.device) == resolved)
            return port;
    }
    return std::nullopt;
}

std::string EnvironmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

PortDevice SystemDeviceForPort(int port) { return NumberedDevice(port, InOrder(ListSystemPorts()), HeldPorts()); }

std::optional<Said> WhyNotThere(const std::string& device, bool)
{
    struct stat status {};
    if (::stat(device.c_str(), &status) == 0)
        return std::nullopt;
    return Said{Reason::DeviceDoesNotExist, {}};
}
