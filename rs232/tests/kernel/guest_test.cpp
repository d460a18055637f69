// SPDX-License-Identifier: MIT
// The library on real kernel drivers: runs inside a Linux guest under QEMU
// (see run_guest.py), whose 8250 driver runs an ISA and a PCI 16550 and whose
// ftdi_sio runs an FTDI USB adapter. The host holds the far ends: an echo on
// each 16550, and the simulated board (or an echo) on the adapter. It also
// pulls the adapter and the PCI card out and puts them back, and reads in
// QEMU's trace what each device was set to; the tests ask it for that with a
// line "@host REQUEST" on the console and read its answer from there.
//
// In the guest, COM1 is the adapter, COM2 the guest's console (never opened),
// COM3 the ISA 16550 (ttyS1) and COM4 the PCI one (ttyS2).
#include "RS232.h"
#include "frame.h"
#include "port_checks.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int16_t kAdapter = 1;
constexpr int16_t kIsa = 3;
constexpr int16_t kPci = 4;
// What the window polls READBYTE at.
constexpr auto kPoll = 100ms;

// Asks the host and gives its one-line answer.
std::string Host(const std::string& request)
{
    std::printf("@host %s\n", request.c_str());
    std::fflush(stdout);
    std::string answer;
    std::getline(std::cin, answer);
    return answer;
}

void Figure(const std::string& what, Clock::duration took)
{
    std::printf("@figure %s %.1f ms\n", what.c_str(),
                std::chrono::duration<double, std::milli>(took).count());
    std::fflush(stdout);
}

std::string Device(int16_t port)
{
    char text[256] = {};
    COMDEVICE(port, text, sizeof text);
    return text;
}

struct Report {
    int32_t count;
    int32_t code;
};

Report LastReport(int16_t port)
{
    char parts[512] = {};
    const int32_t count = COMREPORT(port, nullptr, 0);
    return {count, COMREASON(port, RS232_LAST_REPORT, parts, sizeof parts)};
}

std::string ReportText(int16_t port)
{
    char text[512] = {};
    COMREPORT(port, text, sizeof text);
    return text;
}

// Waits until COMn names a device that is there, as after a plug.
testing::AssertionResult Present(int16_t port, Clock::duration patience = 10s)
{
    const auto deadline = Clock::now() + patience;
    char text[256] = {};
    while (COMDEVICE(port, text, sizeof text) != 1) {
        if (Clock::now() > deadline)
            return testing::AssertionFailure() << "COM" << port << ": " << text << "; the system has "
                                               << std::system("ls /sys/class/tty/ | grep -v '^tty[0-9]*$' >&2;"
                                                                          "for d in /sys/bus/usb/devices/*/idVendor; do d=${d%/*};"
                                                                          " echo $d $(cat $d/idVendor $d/idProduct $d/serial); done >&2");
        std::this_thread::sleep_for(20ms);
    }
    return testing::AssertionSuccess();
}

// The output lines that the 8250 driver holds for a UART, as
// /proc/tty/driver/serial shows them ("RTS|DTR"); a second descriptor would
// raise them as it opens.
int OutputLines(const std::string& node)
{
    const std::string index = node.substr(node.find_first_of("0123456789"));
    std::ifstream table("/proc/tty/driver/serial");
    std::string line;
    while (std::getline(table, line)) {
        if (line.rfind(index + ":", 0) != 0)
            continue;
        const std::size_t flags = line.find_last_of(' ');
        const std::string names = "|" + line.substr(flags + 1) + "|";
        return (names.find("|DTR|") != std::string::npos ? TIOCM_DTR : 0)
            | (names.find("|RTS|") != std::string::npos ? TIOCM_RTS : 0);
    }
    return -1;
}

// The node that COMn names now, as /dev/ttyS1.
std::string Node(int16_t port)
{
    const std::string device = Device(port);
    return device.substr(0, device.find(' '));
}

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

// Reads what the far end answers until a line count or the time is up.
std::string ReadLines(int16_t port, int lines, Clock::duration patience = 5s)
{
    std::string got;
    const auto deadline = Clock::now() + patience;
    int ends = 0;
    while (ends < lines && Clock::now() < deadline) {
        const int16_t value = READBYTE(port);
        if (value < 0) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        got += static_cast<char>(value);
        ends += value == '\n';
    }
    return got;
}

void SendAll(int16_t port, const std::vector<unsigned char>& bytes)
{
    for (unsigned char byte : bytes)
        SENDBYTE(port, byte);
}

// Makes sure the adapter stands on the far end named, "board" or "echo".
void WireAdapter(const std::string& far)
{
    ASSERT_EQ(Host("wire usb " + far), "ok");
    ASSERT_TRUE(Present(kAdapter)) << Device(kAdapter);
}

// Every byte value out and back through the host's echo.
void ExpectEveryByteCrosses(int16_t port)
{
    SendAll(port, EveryByte());
    EXPECT_EQ(ReadBytes(port, 256), EveryByte());
}

TEST(PortList, TheAdapterComesFirstInTheSystemsWordsThenTheUartsThatAnswer)
{
    EXPECT_EQ(Device(kAdapter), "/dev/ttyUSB0 (QEMU USB SERIAL)");
    EXPECT_EQ(Node(2), "/dev/ttyS0");
    EXPECT_EQ(Node(kIsa), "/dev/ttyS1");
    EXPECT_EQ(Node(kPci), "/dev/ttyS2");
    char text[256] = {};
    EXPECT_EQ(COMDEVICE(5, text, sizeof text), 0) << "ttyS3 has no UART: " << text;
}

struct LineAsked {
    int32_t baud;
    int16_t parity;
    int16_t dataBits;
    int16_t stopBits;
};

// What QEMU's trace should say of a frame: "2400 E 7 1"; QEMU's 16550 and
// FTDI both count one and a half stop bits as 2.
std::string TraceOf(const LineAsked& frame)
{
    const char letter = FrameText(Frame{8, static_cast<Parity>(frame.parity), StopBits::One})[1];
    return std::to_string(frame.baud) + " " + letter + " " + std::to_string(frame.dataBits) + " "
        + (frame.stopBits == 0 ? "1" : "2");
}

// Opens a port with a frame, the adapter on the host's echo.
int16_t OpenWith(int16_t port, const LineAsked& frame)
{
    if (port == kAdapter)
        WireAdapter("echo");
    return OPENCOM(port, frame.baud, frame.parity, frame.dataBits, frame.stopBits, 100, 64);
}

// Whether QEMU's trace shows the device holding the frame.
std::string TraceHolds(int16_t port, const LineAsked& frame)
{
    return Host(std::string(port == kAdapter ? "trace usb " : "trace uart ") + TraceOf(frame));
}

struct Setting {
    const char* device;
    int16_t port;
    LineAsked frame;
};

void PrintTo(const Setting& row, std::ostream* out) { *out << row.device << " " << TraceOf(row.frame); }

class SettingsTest : public testing::TestWithParam<Setting> {};

TEST_P(SettingsTest, TheDeviceHoldsWhatWasAskedAndEveryByteCrossesBothWays)
{
    const Setting& row = GetParam();
    const LineAsked& frame = row.frame;
    ASSERT_EQ(OpenWith(row.port, frame), 1) << ReportText(row.port);
    // ftdi_sio sends 5 data bits as a quirk of its own that QEMU shows as 0:
    // the library's read-back of the tty is all there is.
    if (!(row.port == kAdapter && frame.dataBits == 5))
        EXPECT_EQ(TraceHolds(row.port, frame), "ok");
    if (frame.dataBits == 8)
        ExpectEveryByteCrosses(row.port);
    CLOSECOM(row.port);
}

std::vector<Setting> EverySetting()
{
    std::vector<Setting> rows;
    const std::pair<const char*, int16_t> devices[] = {{"isa", kIsa}, {"pci", kPci}, {"adapter", kAdapter}};
    for (const auto& [name, port] : devices) {
        for (int32_t baud : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 115200})
            rows.push_back({name, port, {baud, 0, 8, 0}});
        rows.push_back({name, port, {2400, 2, 7, 0}});
        rows.push_back({name, port, {115200, 0, 8, 2}});
        rows.push_back({name, port, {9600, 0, 5, 1}});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EachDevice, SettingsTest, testing::ValuesIn(EverySetting()));

// What a device cannot make: the open fails with the reason, or a rate the
// driver rounds is within 2 % of the one asked, as the trace shows.
struct Limit {
    const char* name;
    int16_t port;
    LineAsked frame;
    // The reason when the open fails; RS232_NO_REASON when it opens.
    int32_t refused;
    // Or either: a rate that the driver may round within 2 % or refuse.
    bool eitherWay;
};

void PrintTo(const Limit& row, std::ostream* out) { *out << row.name; }

class LimitsTest : public testing::TestWithParam<Limit> {};

TEST_P(LimitsTest, WhatADeviceCannotDoFailsTheOpenAndSaysWhy)
{
    const Limit& row = GetParam();
    const int16_t opened = OpenWith(row.port, row.frame);
    const Report report = LastReport(row.port);
    if (row.eitherWay) {
        if (opened == 1)
            EXPECT_EQ(TraceHolds(row.port, row.frame), "ok");
        else
            EXPECT_EQ(report.code, RS232_BAUD_RATE_OFF) << ReportText(row.port);
        std::printf("@said %s: %s\n", row.name, opened == 1 ? "opened" : ReportText(row.port).c_str());
    } else if (row.refused == RS232_NO_REASON) {
        EXPECT_EQ(opened, 1) << ReportText(row.port);
    } else {
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(report.code, row.refused) << ReportText(row.port);
        std::printf("@said %s: %s\n", row.name, ReportText(row.port).c_str());
    }
    CLOSECOM(row.port);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LimitsTest,
    testing::Values(Limit{"isa250000", kIsa, {250000, 0, 8, 0}, RS232_BAUD_RATE_OFF, false},
                    Limit{"pci250000", kPci, {250000, 0, 8, 0}, RS232_BAUD_RATE_OFF, false},
                    Limit{"adapter250000", kAdapter, {250000, 0, 8, 0}, RS232_NO_REASON, false},
                    Limit{"adapterSixDataBits", kAdapter, {9600, 0, 6, 0}, RS232_REFUSES_SETTINGS, false},
                    Limit{"isaMidi", kIsa, {31250, 0, 8, 0}, 0, true},
                    Limit{"adapterMidi", kAdapter, {31250, 0, 8, 0}, 0, true},
                    Limit{"isa74880", kIsa, {74880, 0, 8, 0}, 0, true},
                    Limit{"adapter74880", kAdapter, {74880, 0, 8, 0}, 0, true}),
    [](const testing::TestParamInfo<Limit>& row) { return std::string(row.param.name); });

class ModemLinesTest : public testing::TestWithParam<int16_t> {};

TEST_P(ModemLinesTest, DtrAndRtsAreRaisedAtOpenAndFollowTheRoutines)
{
    const int16_t port = GetParam();
    ASSERT_EQ(OPENCOM(port, 9600, 0, 8, 0, 100, 64), 1) << ReportText(port);
    const std::string node = Node(port);
    // The UARTs' lines as their driver holds them; the adapter's as its
    // driver asked the FTDI chip for them, in QEMU's trace: DTR in bit 0 of
    // the request's value and RTS in bit 1, each with its bit of the mask above.
    const auto expect = [&](int lines, const char* control, const char* what) {
        if (port == kAdapter)
            EXPECT_EQ(Host(std::string("control usb ") + control), "ok") << what;
        else
            EXPECT_EQ(OutputLines(node), lines) << what;
    };
    expect(TIOCM_DTR | TIOCM_RTS, "0x303", "both raised at open");
    DTR(port, 0);
    expect(TIOCM_RTS, "0x100", "DTR lowered");
    RTS(port, 0);
    expect(0, "0x200", "RTS lowered");
    DTR(port, 1);
    expect(TIOCM_DTR, "0x101", "DTR raised");
    RTS(port, 1);
    expect(TIOCM_DTR | TIOCM_RTS, "0x202", "RTS raised");
    // QEMU's devices read every modem input as off.
    EXPECT_EQ(INPUTS(port), 0);
    CLOSECOM(port);
}

INSTANTIATE_TEST_SUITE_P(EachDevice, ModemLinesTest, testing::Values(kIsa, kPci, kAdapter));

TEST(Board, ThroughFtdiSio44IsAnsweredAndAWrongRateLatchesWhatTheBoardSamples)
{
    WireAdapter("board");
    ASSERT_EQ(OPENCOM(kAdapter, 2400, 0, 8, 0, 100, 64), 1) << ReportText(kAdapter);
    SENDBYTE(kAdapter, 44);
    EXPECT_EQ(ReadLines(kAdapter, 1), "44 = 00101100\r\n");
    ASSERT_EQ(OPENCOM(kAdapter, 1200, 0, 8, 0, 100, 64), 1) << ReportText(kAdapter);
    SENDBYTE(kAdapter, 44);
    EXPECT_EQ(ReadLines(kAdapter, 2), "224 = 11100000\r\n134 = 10000110\r\n");
    CLOSECOM(kAdapter);
}

// Reads as the window does, every 100 ms, until a new report comes; gives
// the time it took.
Clock::duration PollUntilReported(int16_t port, int32_t before, Clock::duration patience = 3s)
{
    const auto start = Clock::now();
    while (COMREPORT(port, nullptr, 0) == before && Clock::now() - start < patience) {
        while (READBYTE(port) >= 0) {
        }
        if (COMREPORT(port, nullptr, 0) != before)
            break;
        std::this_thread::sleep_for(kPoll);
    }
    return Clock::now() - start;
}

// After the report of a vanished device: the port does not wait and gives
// nothing, and says so no more.
void ExpectGoneOnce(int16_t port, int32_t before)
{
    Report report = LastReport(port);
    EXPECT_EQ(report.count, before + 1);
    EXPECT_EQ(report.code, RS232_VANISHED) << ReportText(port);
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i)
        SENDBYTE(port, 44);
    EXPECT_LT(Clock::now() - start, 50ms) << "SENDBYTE waited on a device that is gone";
    ExpectReadbyteNeverWaits(port);
    EXPECT_EQ(COMREPORT(port, nullptr, 0), before + 1) << "reported once";
}

// Opens a port again and again until it opens; gives the time it took.
Clock::duration OpenWhenBack(int16_t port, Clock::duration patience = 10s)
{
    const auto start = Clock::now();
    while (OPENCOM(port, 2400, 0, 8, 0, 100, 64) != 1 && Clock::now() - start < patience)
        std::this_thread::sleep_for(20ms);
    return Clock::now() - start;
}

TEST(PulledCable, IsReportedOnceWithinAPollItsNumberOpensNoOtherPortAndItOpensAgainWhenBack)
{
    WireAdapter("board");
    ASSERT_EQ(OPENCOM(kAdapter, 2400, 0, 8, 0, 100, 64), 1) << ReportText(kAdapter);
    const int32_t before = COMREPORT(kAdapter, nullptr, 0);
    ASSERT_EQ(Host("pull usb"), "ok");
    const Clock::duration noticed = PollUntilReported(kAdapter, before);
    Figure("from the pull to the report", noticed);
    EXPECT_LE(noticed, kPoll + 50ms);
    ExpectGoneOnce(kAdapter, before);

    // The adapter's number names no other port while it is away.
    const std::string uart = Device(2);
    EXPECT_EQ(OPENCOM(kAdapter, 2400, 0, 8, 0, 100, 64), 0);
    EXPECT_EQ(LastReport(kAdapter).code, RS232_DEVICE_AWAY) << ReportText(kAdapter);
    std::printf("@said %s\n", ReportText(kAdapter).c_str());
    char words[512] = {};
    EXPECT_EQ(COMDEVICE(kAdapter, words, sizeof words), 0);
    EXPECT_EQ(std::string(words), "the device of COM1 (QEMU USB SERIAL) is not plugged in; COM1 stays with it and opens no other port");
    EXPECT_EQ(Device(2), uart);

    ASSERT_EQ(Host("plug usb board"), "ok");
    const auto plugged = Clock::now();
    ASSERT_TRUE(Present(kAdapter));
    OpenWhenBack(kAdapter);
    Figure("from the replug to an open", Clock::now() - plugged);
    ASSERT_EQ(Device(kAdapter), "/dev/ttyUSB0 (QEMU USB SERIAL)");
    SENDBYTE(kAdapter, 44);
    EXPECT_EQ(ReadLines(kAdapter, 1), "44 = 00101100\r\n");
    CLOSECOM(kAdapter);
}

TEST(PulledCable, PutBackBeforeTheProgramLookedTheSameNumberReachesItUnderItsNewName)
{
    WireAdapter("board");
    ASSERT_EQ(OPENCOM(kAdapter, 2400, 0, 8, 0, 100, 64), 1) << ReportText(kAdapter);
    const int32_t before = COMREPORT(kAdapter, nullptr, 0);
    // Put back on the echo, while the old node is still held open.
    ASSERT_EQ(Host("replug usb echo"), "ok");
    ASSERT_TRUE(Present(kAdapter));
    EXPECT_EQ(Device(kAdapter), "/dev/ttyUSB1 (QEMU USB SERIAL)");
    PollUntilReported(kAdapter, before);
    ExpectGoneOnce(kAdapter, before);
    ASSERT_EQ(OPENCOM(kAdapter, 115200, 0, 8, 0, 100, 64), 1) << ReportText(kAdapter);
    ExpectEveryByteCrosses(kAdapter);
    CLOSECOM(kAdapter);
}

TEST(RemovedCard, IsReportedOnceAsGoneSaysItIsNotThereAndOpensAgainWhenBack)
{
    ASSERT_EQ(OPENCOM(kPci, 2400, 0, 8, 0, 100, 64), 1) << ReportText(kPci);
    const int32_t before = COMREPORT(kPci, nullptr, 0);
    ASSERT_EQ(Host("pull pci"), "ok");
    PollUntilReported(kPci, before);
    ExpectGoneOnce(kPci, before);
    EXPECT_EQ(OPENCOM(kPci, 2400, 0, 8, 0, 100, 64), 0);
    const int32_t code = LastReport(kPci).code;
    EXPECT_TRUE(code == RS232_DEVICE_AWAY || code == RS232_DEVICE_MISSING) << ReportText(kPci);
    std::printf("@said %s\n", ReportText(kPci).c_str());

    ASSERT_EQ(Host("plug pci"), "ok");
    const Clock::duration back = OpenWhenBack(kPci);
    Figure("from the card put back to an open", back);
    ASSERT_EQ(Node(kPci), "/dev/ttyS2");
    ExpectEveryByteCrosses(kPci);
    CLOSECOM(kPci);
}

TEST(Descriptors, FortyClosesAndOpensOfEachDeviceLeaveNoneBehind)
{
    WireAdapter("echo");
    const int before = OpenDescriptors();
    for (int16_t port : {kAdapter, kIsa, kPci}) {
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(OPENCOM(port, i % 2 ? 9600 : 2400, 0, 8, 0, 100, 64), 1) << ReportText(port);
            CLOSECOM(port);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace

int main(int argc, char** argv)
{
    // The host's answers come on the console: not echoed back to it.
    termios console{};
    if (::tcgetattr(STDIN_FILENO, &console) == 0) {
        console.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &console);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
