// SPDX-License-Identifier: MIT
// Windows lists its serial ports in the registry, under
// HARDWARE\DEVICEMAP\SERIALCOMM; SetupAPI knows the names that Device
// Manager shows for them ("USB Serial Port (COM3)"), from the Ports class
// and from the COM port interface, which USB CDC devices installed as
// modems have instead.
#include "port_list.h"

#include "windows_text.h"

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

#include <chrono>
#include <map>

namespace {

// A window asks about each of its ports in turn when a list opens; one
// listing serves them all, while a device plugged in since shows a moment
// later.
constexpr std::chrono::milliseconds kListingLasts{1000};

using Names = std::map<std::wstring, std::wstring>;

// GUID_DEVINTERFACE_COMPORT, which <ntddser.h> declares among driver-side
// types that a program does not include.
constexpr GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// Adds COM3 → "USB Serial Port (COM3)" for the present devices of a class
// or an interface.
void AddFriendlyNames(const GUID& kind, DWORD flags, Names* names)
{
    const HDEVINFO devices = ::SetupDiGetClassDevsW(&kind, nullptr, nullptr, DIGCF_PRESENT | flags);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        DWORD size = sizeof port - sizeof(wchar_t);
        const bool named = ::RegQueryValueExW(key, L"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size)
            == ERROR_SUCCESS;
        ::RegCloseKey(key);
        wchar_t friendly[256] = {};
        if (named && !names->count(port)
            && ::SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                   reinterpret_cast<BYTE*>(friendly), sizeof friendly - sizeof(wchar_t),
                                                   nullptr))
            (*names)[port] = friendly;
    }
    ::SetupDiDestroyDeviceInfoList(devices);
}

std::vector<SystemPort> ListNow()
{
    std::vector<SystemPort> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    Names friendly;
    AddFriendlyNames(GUID_DEVCLASS_PORTS, 0, &friendly);
    AddFriendlyNames(kComPortInterface, DIGCF_DEVICEINTERFACE, &friendly);
    for (DWORD index = 0;; ++index) {
        wchar_t value[256] = {};
        DWORD valueLength = 255;
        wchar_t data[64] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key, index, value, &valueLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const auto name = friendly.find(data);
        ports.push_back({Utf8(data), Utf8(data), name == friendly.end() ? std::string() : Utf8(name->second), Utf8(data)});
    }
    ::RegCloseKey(key);
    return ports;
}

} // namespace

std::vector<SystemPort> ListSystemPorts()
{
    static std::vector<SystemPort> listing;
    // When the listing was taken; empty before the first.
    static std::optional<std::chrono::steady_clock::time_point> taken;
    const auto now = std::chrono::steady_clock::now();
    if (!taken || now - *taken >= kListingLasts) {
        listing = ListNow();
        taken = now;
    }
    return listing;
}

std::optional<SystemPort> ListedPort(const std::string& device)
{
    const std::string name = device.rfind("\\\\.\\", 0) == 0 ? device.substr(4) : device;
    for (const SystemPort& port : ListSystemPorts()) {
        if (::CompareStringOrdinal(Wide(port.name).c_str(), -1, Wide(name).c_str(), -1, TRUE) == CSTR_EQUAL)
            return port;
    }
    return std::nullopt;
}

std::string EnvironmentVariable(const std::string& name)
{
    const std::wstring wideName = Wide(name);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return Utf8(value);
}

// Windows gives each device a COM number of its own and keeps it, also while
// the device is away; a missing COMn is never another device.
PortDevice SystemDeviceForPort(int port)
{
    PortDevice chosen;
    chosen.device = "COM" + std::to_string(port);
    return chosen;
}

std::optional<Said> WhyNotThere(const std::string&, bool listed)
{
    if (listed)
        return std::nullopt;
    return Said{Reason::DeviceNotListed, {}};
}
