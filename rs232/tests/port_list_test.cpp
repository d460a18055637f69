// SPDX-License-Identifier: MIT
#include "port_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool operator==(const SystemPort& a, const SystemPort& b)
{
    return a.name == b.name && a.device == b.device && a.description == b.description;
}

void PrintTo(const SystemPort& port, std::ostream* out)
{
    *out << port.name << " " << port.device << " \"" << port.description << "\"";
}

namespace {

// A sysfs tree as Linux lays it out for a USB adapter, a USB modem, two
// on-board UARTs of which one has hardware, and a virtual terminal.
class SysfsTest : public testing::Test {
protected:
    void SetUp() override
    {
        char base[] = "/tmp/sysfs-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        root = base;
        Folder("/devices/usb1/1-1/1-1:1.0/ttyUSB0");
        Write("/devices/usb1/1-1/product", "FT232R USB UART\n");
        Folder("/devices/usb1/1-2/1-2:1.0");
        Write("/devices/usb1/1-2/1-2:1.0/interface", "CDC Abstract Control Model (ACM)\n");
        Folder("/devices/platform/serial8250/tty/ttyS0");
        Folder("/bus/usb-serial/drivers/ftdi_sio");
        Folder("/bus/usb/drivers/cdc_acm");
        Folder("/bus/platform/drivers/serial8250");

        Port("ttyUSB0", "/devices/usb1/1-1/1-1:1.0/ttyUSB0", "/bus/usb-serial/drivers/ftdi_sio");
        Port("ttyACM0", "/devices/usb1/1-2/1-2:1.0", "/bus/usb/drivers/cdc_acm");
        Port("ttyS0", "/devices/platform/serial8250", "/bus/platform/drivers/serial8250");
        Write("/class/tty/ttyS0/type", "4\n");
        Port("ttyS1", "/devices/platform/serial8250", "/bus/platform/drivers/serial8250");
        Write("/class/tty/ttyS1/type", "0\n");
        Folder("/class/tty/tty0");
    }

    void TearDown() override { std::system(("rm -rf " + root).c_str()); }

    void Folder(const std::string& path) { std::system(("mkdir -p " + root + path).c_str()); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root + path) << text; }
    void Port(const std::string& name, const std::string& device, const std::string& driver)
    {
        Folder("/class/tty/" + name);
        ASSERT_EQ(::symlink((root + device).c_str(), (root + "/class/tty/" + name + "/device").c_str()), 0);
        ::symlink((root + driver).c_str(), (root + device + "/driver").c_str());
    }

    std::string root;
};

TEST_F(SysfsTest, PortsWithHardwareAreListedWithWhatTheUsbDeviceCallsItself)
{
    std::vector<SystemPort> ports = PortsInSysfs(root + "/class/tty", "/dev");
    std::sort(ports.begin(), ports.end(), [](const SystemPort& a, const SystemPort& b) { return a.name < b.name; });
    EXPECT_EQ(ports, (std::vector<SystemPort>{{"ttyACM0", "/dev/ttyACM0", "CDC Abstract Control Model (ACM)"},
                                              {"ttyS0", "/dev/ttyS0", ""},
                                              {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART"}}));
}

} // namespace
