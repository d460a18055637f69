// SPDX-License-Identifier: MIT
// The library on Windows, run under Wine with COM1 and COM2 the two ends of
// one pseudo-terminal pair (tools/wine-test sets that up): port 1 is the
// line under test, port 2 its far end.
//
// Wine differs from Windows on a pseudo-terminal, and each test that meets
// a difference says so: a second open of a port is not refused; there are
// no modem lines; 8 data bits and no parity are forced; and a rate that is
// not one of the standard ones reads back as 38400.
#include "RS232.h"
#include "port_checks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::string LastReport(int16_t port)
{
    char text[512] = {};
    COMREPORT(port, text, sizeof text);
    return text;
}

int32_t ReportCount(int16_t port) { return COMREPORT(port, nullptr, 0); }

// Asks the driver script to pull the cable (end socat) and plug it back (a
// new socat on the same names), and waits until it has.
void PullAndPlugBack()
{
    char pull[MAX_PATH] = {};
    ASSERT_NE(::GetEnvironmentVariableA("RS232_TEST_PULL", pull, MAX_PATH), 0u) << "run through tools/wine-test";
    const HANDLE file = ::CreateFileA(pull, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::GetFileAttributesA(pull) != INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::GetFileAttributesA(pull), INVALID_FILE_ATTRIBUTES) << "the cable was not plugged back";
}

class WindowsLine : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UnderWine() || ::GetEnvironmentVariableA("RS232_TEST_PULL", nullptr, 0) != 0)
            << "these tests need COM1 and COM2 joined, as tools/wine-test sets them up";
        ASSERT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1) << LastReport(1);
        ASSERT_EQ(OPENCOM(2, 9600, 0, 8, 0, 100, 1), 1) << LastReport(2);
    }

    void TearDown() override
    {
        CLOSECOM(1);
        CLOSECOM(2);
    }
};

TEST_F(WindowsLine, EveryByteValueCrossesBothWaysInOrder)
{
    const std::vector<unsigned char> every = EveryByte();
    for (const unsigned char value : every)
        SENDBYTE(1, value);
    EXPECT_EQ(ReadBytes(2, 256), every);
    for (int value = 255; value >= 0; --value)
        SENDBYTE(2, static_cast<int16_t>(value));
    EXPECT_EQ(ReadBytes(1, 256), std::vector<unsigned char>(every.rbegin(), every.rend()));
}

TEST_F(WindowsLine, ReadbyteGivesMinusOneAtOnceWhenNothingWaits) { ExpectReadbyteNeverWaits(1); }

TEST_F(WindowsLine, SettingsAreReadBackAfterTheyAreSet)
{
    EXPECT_EQ(OPENCOM(1, 2400, 0, 8, 2, 0, 1), 1) << LastReport(1);
    SENDBYTE(1, 44);
    EXPECT_EQ(ReadBytes(2, 1), std::vector<unsigned char>{44}) << "a timeout of 0 sent nothing";

    // Wine: a pseudo-terminal keeps 8 data bits and no parity, and the
    // driver's settings say so.
    EXPECT_EQ(OPENCOM(1, 9600, 2, 7, 0, 100, 1), 0);
    EXPECT_EQ(LastReport(1), "COM1 (COM1): refuses these line settings: it runs at 8 data bits, no parity, 1 stop bit; "
                             "asked 7 data bits, even parity, 1 stop bit");

    // Wine: a rate that is not standard reads back as 38400, more than 2 % off.
    EXPECT_EQ(OPENCOM(1, 31250, 0, 8, 0, 100, 1), 0);
    EXPECT_EQ(LastReport(1), "COM1 (COM1): refuses the baud rate 31250: the device runs at 38400 baud");
}

TEST_F(WindowsLine, ModemLinesOfAPseudoTerminalReadZero)
{
    DTR(1, 1);
    RTS(1, 1);
    EXPECT_EQ(INPUTS(1), 0) << "Wine has no modem lines on a pseudo-terminal";
    EXPECT_EQ(CTS(1) + DSR(1) + RI(1) + DCD(1), 0);
}

TEST_F(WindowsLine, ASecondOpenOfAnOpenPortIsNotRefusedUnderWine)
{
    ::SetEnvironmentVariableA("RS232_COM3", "COM1");
    EXPECT_EQ(OPENCOM(3, 9600, 0, 8, 0, 100, 1), UnderWine() ? 1 : 0) << LastReport(3);
    CLOSECOM(3);
    ::SetEnvironmentVariableA("RS232_COM3", nullptr);
}

TEST_F(WindowsLine, AVanishedDeviceIsReportedOnceAfterWhatItSentAndReopensInOneCall)
{
    SENDBYTE(2, 'a');
    SENDBYTE(2, 'b');
    // Both are through socat before the first read takes them in; what a
    // hung-up tty still holds is gone on Linux too.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'a'});
    const int32_t reportsBefore = ReportCount(1);
    PullAndPlugBack();

    EXPECT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'b'}) << "what came before the pull was lost";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(READBYTE(1), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "READBYTE waited on a vanished device";
    SENDBYTE(1, 1);
    EXPECT_EQ(ReportCount(1), reportsBefore + 1);
    EXPECT_EQ(LastReport(1), "COM1 (COM1): the device went away (cable pulled?); receiving stopped, "
                             "open the port again when it is back");

    EXPECT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1) << LastReport(1);
    EXPECT_EQ(OPENCOM(2, 9600, 0, 8, 0, 100, 1), 1) << LastReport(2);
    SENDBYTE(2, 'c');
    EXPECT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'c'});
}

TEST(WindowsPorts, PortsOutsideOneToSevenAndMissingDevicesAreRefusedInWords)
{
    EXPECT_EQ(OPENCOM(8, 9600, 0, 8, 0, 100, 1), 0);
    ::SetEnvironmentVariableA("RS232_COM4", "COM9");
    EXPECT_EQ(OPENCOM(4, 9600, 0, 8, 0, 100, 1), 0);
    // An adapter that Windows moved to COM9: the report names the ports
    // there are (Wine lists its own beside the two of the test) and the way
    // to reach one.
    const std::string report = LastReport(4);
    EXPECT_EQ(report.rfind("COM4 (COM9): the device does not exist; the system lists COM1, COM2", 0), 0u) << report;
    EXPECT_NE(report.find(": set RS232_COM4 to one of them to use it as COM4"), std::string::npos) << report;
    char text[256] = {};
    EXPECT_EQ(COMDEVICE(4, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "COM9, which the system does not list");
}

// The system's list in the registry: a value that is not a string is passed
// over, not the end of the list, and a port's name matches in any case.
TEST(WindowsPorts, AValueThatIsNoStringIsPassedOverAndNamesMatchInAnyCase)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ::RegSetValueExW(key, L"\\Device\\AAANumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    const wchar_t name[] = L"COM42";
    ::RegSetValueExW(key, L"\\Device\\ZZZAdapter", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    // A listing lasts a second.
    std::this_thread::sleep_for(1100ms);
    ::SetEnvironmentVariableA("RS232_COM6", "com42");
    char text[256] = {};
    EXPECT_EQ(COMDEVICE(6, text, sizeof text), 1) << text;
    ::SetEnvironmentVariableA("RS232_COM6", nullptr);
    ::RegDeleteValueW(key, L"\\Device\\AAANumber");
    ::RegDeleteValueW(key, L"\\Device\\ZZZAdapter");
    ::RegCloseKey(key);
}

TEST(WindowsClock, CountsMillisecondsFromTimeinit)
{
    TIMEINIT();
    DELAY(30);
    EXPECT_GE(TIMEREAD(), 30);
    REALTIME();
    NORMALTIME();
}

} // namespace

// These tests open COM ports, and Wine maps the machine's own serial devices
// (/dev/ttyS0 is often its console) to COM numbers of its own. So they run
// only where tools/wine-test has hidden every one of those devices, which it
// marks on a file system that exists only inside its private namespace.
int main(int argc, char** argv)
{
    constexpr auto kMarker = "Z:\\run\\picaxe-wine-hidden\\serial-ports-hidden";
    if (!UnderWine() || ::GetFileAttributesA(kMarker) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "These tests open COM ports and run only through tools/wine-test, which hides the "
                             "machine's own serial devices first.\n");
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
