// SPDX-License-Identifier: MIT
#include "port_list.h"
#include "port_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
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

// What users know a port by: the USB device's product string ("FT232R USB
// UART", "CP2102 USB to UART Bridge Controller"), found a few folders up
// from the port, where the USB device sits above its interface; else the
// interface's own name.
std::string Description(const std::string& deviceFolder)
{
    std::string folder = deviceFolder;
    for (int up = 0; up < 4 && folder.size() > 1; ++up) {
        const std::string product = Attribute(folder + "/product");
        if (!product.empty())
            return product;
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return Attribute(deviceFolder + "/interface");
}

std::string LastName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A USB adapter is known by its vendor, product and serial number, found on
// the USB device a few folders up from the port; without a serial number,
// by the USB port it is plugged into (the device's folder name, "1-1.2"),
// which stays when it is pulled and put back into the same socket. Any
// other port by its name.
std::string Identity(const std::string& deviceFolder, const std::string& name)
{
    std::string folder = deviceFolder;
    for (int up = 0; up < 4 && folder.size() > 1; ++up) {
        const std::string vendor = Attribute(folder + "/idVendor");
        if (!vendor.empty()) {
            const std::string serial = Attribute(folder + "/serial");
            return "usb " + vendor + ":" + Attribute(folder + "/idProduct") + " "
                + (serial.empty() ? "at " + LastName(folder) : "serial " + serial);
        }
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return name;
}

// The numbers held to the devices they were opened on, for as long as the
// program runs.
std::map<int, SystemPort>& Held()
{
    static std::map<int, SystemPort> held;
    return held;
}

std::vector<SystemPort> InOrder(std::vector<SystemPort> ports)
{
    std::vector<std::string> names;
    for (const SystemPort& port : ports)
        names.push_back(port.name);
    std::vector<SystemPort> ordered;
    for (const std::string& name : InPortOrder(names)) {
        ordered.push_back(*std::find_if(ports.begin(), ports.end(), [&name](const SystemPort& port) { return port.name == name; }));
    }
    return ordered;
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

PortDevice SystemDeviceForPort(int port) { return NumberedDevice(port, InOrder(ListSystemPorts()), Held()); }

void HoldPort(int port, const std::string& device)
{
    if (const std::optional<SystemPort> listed = ListedPort(device))
        Held()[port] = *listed;
}

std::optional<Said> WhyNotThere(const std::string& device, bool)
{
    struct stat status {};
    if (::stat(device.c_str(), &status) == 0)
        return std::nullopt;
    return Said{Reason::DeviceDoesNotExist, {}};
}
