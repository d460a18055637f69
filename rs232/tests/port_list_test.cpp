// SPDX-License-Identifier: MIT
#include "port_list.h"
#include "port_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Compares all four fields, so the EXPECT_EQ on port lists fails when any one of name, device,
// description or identity differs, not only the name.
bool operator==(const SystemPort& a, const SystemPort& b)
{
    return a.name == b.name && a.device == b.device && a.description == b.description && a.identity == b.identity;
}

// gtest calls this to show a port in a failure message; the description is quoted so that an empty
// one still shows, as "".
void PrintTo(const SystemPort& port, std::ostream* out)
{
    *out << port.name << " " << port.device << " \"" << port.description << "\" " << port.identity;
}

namespace {

// A sysfs tree as Linux lays it out for a USB adapter, a USB modem, two
// on-board UARTs of which one has hardware, and a virtual terminal.
class SysfsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array; root
        // then holds the new folder's path.
        char base[] = "/tmp/sysfs-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        root = base;
        // A folder must exist before a file is written into it: the Folder calls here make 1-1
        // before product, idVendor and serial are written at its level.
        Folder("/devices/usb1/1-1/1-1:1.0/ttyUSB0");
        Write("/devices/usb1/1-1/product", "FT232R USB UART\n");
        Write("/devices/usb1/1-1/idVendor", "0403\n");
        Write("/devices/usb1/1-1/idProduct", "6001\n");
        Write("/devices/usb1/1-1/serial", "A50285BI\n");
        Folder("/devices/usb1/1-2/1-2:1.0");
        Write("/devices/usb1/1-2/1-2:1.0/interface", "CDC Abstract Control Model (ACM)\n");
        Write("/devices/usb1/1-2/idVendor", "2341\n");
        Write("/devices/usb1/1-2/idProduct", "0043\n");
        Folder("/devices/platform/serial8250/tty/ttyS0");
        Folder("/bus/usb-serial/drivers/ftdi_sio");
        Folder("/bus/usb/drivers/cdc_acm");
        Folder("/bus/platform/drivers/serial8250");

        // Links are made to absolute paths under root, so they resolve from wherever the link
        // sits.
        Port("ttyUSB0", "/devices/usb1/1-1/1-1:1.0/ttyUSB0", "/bus/usb-serial/drivers/ftdi_sio");
        Port("ttyACM0", "/devices/usb1/1-2/1-2:1.0", "/bus/usb/drivers/cdc_acm");
        Port("ttyS0", "/devices/platform/serial8250", "/bus/platform/drivers/serial8250");
        // The expected list keeps ttyS0, whose type is 4, and leaves out ttyS1, whose type is 0.
        Write("/class/tty/ttyS0/type", "4\n");
        // ttyS0 and ttyS1 share one device folder, so its driver link already exists and this
        // second symlink call leaves the first in place.
        Port("ttyS1", "/devices/platform/serial8250", "/bus/platform/drivers/serial8250");
        Write("/class/tty/ttyS1/type", "0\n");
        // tty0 gets no device link, and it does not appear in the expected list.
        Folder("/class/tty/tty0");
    }

    // The shell removes the whole temporary tree, links included.
    void TearDown() override { std::system(("rm -rf " + root).c_str()); }

    void Folder(const std::string& path) { std::system(("mkdir -p " + root + path).c_str()); }
    // The temporary stream writes and closes at the end of the statement.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root + path) << text; }
    void Port(const std::string& name, const std::string& device, const std::string& driver)
    {
        Folder("/class/tty/" + name);
        ASSERT_EQ(::symlink((root + device).c_str(), (root + "/class/tty/" + name + "/device").c_str()), 0);
        ::symlink((root + driver).c_str(), (root + device + "/driver").c_str());
    }

    std::string root;
};

// Takes the list by value and returns it sorted, so the test compares contents without depending
// on the order PortsInSysfs gives.
std::vector<SystemPort> ByName(std::vector<SystemPort> ports)
{
    std::sort(ports.begin(), ports.end(), [](const SystemPort& a, const SystemPort& b) { return a.name < b.name; });
    return ports;
}

// An adapter is known by its serial number, one without by its USB socket,
// a built-in port by its name.
TEST_F(SysfsTest, PortsWithHardwareAreListedWithWhatTheUsbDeviceCallsItselfAndWhatTellsThemApart)
{
    // The USB descriptions come from the adapter's product file and the modem's interface file.
    // Without a serial, the modem's identity ends with its socket, 1-2.
    EXPECT_EQ(ByName(PortsInSysfs(root + "/class/tty", "/dev")),
              (std::vector<SystemPort>{{"ttyACM0", "/dev/ttyACM0", "CDC Abstract Control Model (ACM)", "usb 2341:0043 at 1-2"},
                                       {"ttyS0", "/dev/ttyS0", "", "ttyS0"},
                                       {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "usb 0403:6001 serial A50285BI"}}));
}

// Which device each of COM1 to COM4 names, as a row of device names ("-" for
// none, "away" for a held device that is not there).
struct Numbering {
    const char* name;
    std::vector<SystemPort> listed;
    // COM number to the port remembered for it.
    std::map<int, SystemPort> held;
    // Expected results for COM1 to COM4, in order.
    std::vector<std::string> named;
};

void PrintTo(const Numbering& row, std::ostream* out) { *out << row.name; }

class NumberingTest : public testing::TestWithParam<Numbering> {};

TEST_P(NumberingTest, AHeldNumberKeepsToItsDeviceAndNeverNamesAnother)
{
    std::vector<std::string> named;
    for (int port = 1; port <= 4; ++port) {
        const PortDevice chosen = NumberedDevice(port, GetParam().listed, GetParam().held);
        // A chosen port that is away still carries its old device, so "away" is checked before the
        // empty-device case.
        named.push_back(chosen.away ? "away" : chosen.device.empty() ? "-" : chosen.device);
        if (chosen.away) {
            EXPECT_EQ(chosen.away->reason, Reason::DeviceAway);
            // The details are the COM number, then the held port's description; every held port
            // that is absent in these rows is the FT232R adapter.
            EXPECT_EQ(chosen.away->details, (std::vector<std::string>{std::to_string(port), "FT232R USB UART"}));
            EXPECT_EQ(chosen.device, GetParam().held.at(port).device) << "the device it was, for the report";
        }
    }
    EXPECT_EQ(named, GetParam().named);
}

const SystemPort kAdapter{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "usb 0403:6001 serial A"};
// Same identity as kAdapter under a new name, so it takes COM1 back.
const SystemPort kAdapterBack{"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART", "usb 0403:6001 serial A"};
// Same product but another serial, so it counts as another device.
const SystemPort kOtherAdapter{"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART", "usb 0403:6001 serial B"};
const SystemPort kUart0{"ttyS0", "/dev/ttyS0", "", "ttyS0"};
const SystemPort kUart1{"ttyS1", "/dev/ttyS1", "", "ttyS1"};

// For example, in anotherAdapterTakesTheNextFreeNumber, COM1 stays "away" for kAdapter.
// kOtherAdapter, ttyS0 and ttyS1 then fill COM2 to COM4 in list order.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberingTest,
    testing::Values(
        Numbering{"nothingHeldTheListInOrder", {kAdapter, kUart0, kUart1}, {}, {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1", "-"}},
        Numbering{"heldAndThere", {kAdapter, kUart0, kUart1}, {{1, kAdapter}}, {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1", "-"}},
        Numbering{"heldAndPulledOpensNoOtherPort", {kUart0, kUart1}, {{1, kAdapter}}, {"away", "/dev/ttyS0", "/dev/ttyS1", "-"}},
        Numbering{"heldAndBackUnderAnotherName", {kAdapterBack, kUart0, kUart1}, {{1, kAdapter}},
                  {"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1", "-"}},
        Numbering{"anotherAdapterTakesTheNextFreeNumber", {kOtherAdapter, kUart0, kUart1}, {{1, kAdapter}},
                  {"away", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1"}},
        Numbering{"aHeldUartKeepsItsNumberWhenTheAdapterGoes", {kUart0, kUart1}, {{3, kUart1}},
                  {"/dev/ttyS0", "-", "/dev/ttyS1", "-"}},
        Numbering{"twoHeldOneAway", {kOtherAdapter, kUart0}, {{1, kAdapter}, {2, kUart0}},
                  {"away", "/dev/ttyS0", "/dev/ttyUSB1", "-"}}),
    [](const testing::TestParamInfo<Numbering>& row) { return std::string(row.param.name); });

} // namespace
