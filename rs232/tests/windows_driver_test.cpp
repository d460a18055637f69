// SPDX-License-Identifier: MIT
// One line on its own against a double of a Windows serial driver, for what
// real drivers do and Wine does not show: a ClearCommError that fails, a
// queue that is never counted, every setting the last program left, the
// parity check, the device path asked for, a drain that the send queue does
// not tell, and a write that times out.
#include "comm_api.h"
#include "line_settings.h"
#include "mismatches.h"
#include "port_list.h"
#include "port_names.h"
#include "report.h"
#include "serial_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

class DriverDouble : public CommApi {
public:
    HANDLE open(const std::wstring& path) override
    {
        opened = path;
        return kHandle;
    }
    void close(HANDLE) override { calls += "close "; }
    BOOL getState(HANDLE, DCB* settings) override
    {
        *settings = state;
        if (holds) {
            settings->BaudRate = static_cast<DWORD>(holds->baudRate);
            settings->ByteSize = static_cast<BYTE>(holds->dataBits);
            settings->Parity = static_cast<BYTE>(holds->parity);
            settings->StopBits = static_cast<BYTE>(holds->stopBits);
        }
        return TRUE;
    }
    // As real drivers do, it refuses XON and XOFF that are the same.
    BOOL setState(HANDLE, const DCB& settings) override
    {
        calls += "setState ";
        if (settings.XonChar == settings.XoffChar) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        state = settings;
        return TRUE;
    }
    BOOL setTimeouts(HANDLE, const COMMTIMEOUTS&) override { return TRUE; }
    // Never counts its queue, and fails with clearError when that is set.
    BOOL clearErrors(HANDLE, COMSTAT* status) override
    {
        *status = COMSTAT{};
        if (clearError == 0)
            return TRUE;
        ::SetLastError(clearError);
        return FALSE;
    }
    BOOL read(HANDLE, void* bytes, DWORD size, DWORD* got) override
    {
        *got = static_cast<DWORD>(std::min<std::size_t>(size, waiting.size()));
        waiting.copy(static_cast<char*>(bytes), *got);
        waiting.erase(0, *got);
        return TRUE;
    }
    // Success with nothing written is how a write's timeout ends.
    BOOL write(HANDLE, const void* bytes, DWORD size, DWORD* written) override
    {
        calls += "write ";
        *written = writeTimesOut ? 0 : size;
        if (!writeTimesOut)
            sent.append(static_cast<const char*>(bytes), size);
        return TRUE;
    }
    BOOL flush(HANDLE) override
    {
        calls += "flush ";
        return TRUE;
    }

    static inline const HANDLE kHandle = reinterpret_cast<HANDLE>(0x4321);
    // What the driver holds whatever it is asked, when set; the DCB numbers
    // parity and stop bits as the library's codes do.
    std::optional<HeldSettings> holds;
    DCB state = LeftByTheLastProgram();
    std::wstring opened;
    DWORD clearError = 0;
    bool writeTimesOut = false;
    std::string waiting;
    std::string sent;
    std::string calls;

private:
    // What the last program left: every setting that would upset a raw,
    // 8-bit clean line without flow control.
    static DCB LeftByTheLastProgram()
    {
        DCB left{};
        left.DCBlength = sizeof left;
        left.BaudRate = 9600;
        left.ByteSize = 8;
        left.Parity = EVENPARITY;
        left.fParity = TRUE;
        left.fBinary = FALSE;
        left.fNull = TRUE;
        left.fOutxCtsFlow = TRUE;
        left.fOutxDsrFlow = TRUE;
        left.fDsrSensitivity = TRUE;
        left.fAbortOnError = TRUE;
        left.fErrorChar = TRUE;
        left.fOutX = TRUE;
        left.fInX = TRUE;
        left.fDtrControl = DTR_CONTROL_DISABLE;
        left.fRtsControl = RTS_CONTROL_HANDSHAKE;
        left.XonChar = 0;
        left.XoffChar = 0;
        return left;
    }
};

LineSettings Settings(std::int32_t baudRate, std::int16_t parity = 0)
{
    Said reason{};
    return *LineSettingsFromCodes(baudRate, parity, 8, 0, &reason);
}

class WindowsDriver : public testing::Test {
protected:
    WindowsDriver() { UseCommApi(&driver); }
    ~WindowsDriver() override
    {
        line.close();
        UseCommApi(nullptr);
    }

    std::string lastReport() const { return LastReportFor(kPort).text; }

    static constexpr int kPort = 3;
    DriverDouble driver;
    SerialLine line{kPort};
};

TEST_F(WindowsDriver, EverySettingIsSetWhateverTheLastProgramLeft)
{
    ASSERT_TRUE(line.open("COM3", Settings(4800), 100ms)) << lastReport();
    const DCB& held = driver.state;
    EXPECT_EQ(held.BaudRate, 4800u);
    EXPECT_EQ(held.ByteSize, 8);
    EXPECT_EQ(held.Parity, NOPARITY);
    EXPECT_EQ(held.StopBits, ONESTOPBIT);
    // Raw and 8-bit clean: binary, no NUL dropped, no error character, and
    // an error on the line never stops the reads and writes after it.
    EXPECT_TRUE(held.fBinary);
    EXPECT_FALSE(held.fNull);
    EXPECT_FALSE(held.fErrorChar);
    EXPECT_FALSE(held.fAbortOnError);
    // No flow control of any kind.
    EXPECT_FALSE(held.fOutxCtsFlow);
    EXPECT_FALSE(held.fOutxDsrFlow);
    EXPECT_FALSE(held.fDsrSensitivity);
    EXPECT_FALSE(held.fOutX);
    EXPECT_FALSE(held.fInX);
    EXPECT_EQ(held.fDtrControl, DWORD(DTR_CONTROL_ENABLE));
    EXPECT_EQ(held.fRtsControl, DWORD(RTS_CONTROL_ENABLE));
    EXPECT_EQ(held.XonChar, 0x11);
    EXPECT_EQ(held.XoffChar, 0x13);
}

struct ParityCheck {
    const char* name;
    std::int16_t parity;
    BYTE held;
    BOOL checked;
};

void PrintTo(const ParityCheck& check, std::ostream* out) { *out << check.name; }

class WindowsParity : public WindowsDriver, public testing::WithParamInterface<ParityCheck> {};

// The driver checks received parity only where the line has one.
TEST_P(WindowsParity, IsCheckedWhereTheLineHasOne)
{
    ASSERT_TRUE(line.open("COM3", Settings(4800, GetParam().parity), 100ms)) << lastReport();
    EXPECT_EQ(driver.state.Parity, GetParam().held);
    EXPECT_EQ(driver.state.fParity, DWORD(GetParam().checked));
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsParity,
                         testing::Values(ParityCheck{"none", 0, NOPARITY, FALSE}, ParityCheck{"even", 2, EVENPARITY, TRUE}),
                         [](const testing::TestParamInfo<ParityCheck>& info) { return info.param.name; });

struct DevicePath {
    const char* name;
    const char* device;
    const wchar_t* opened;
};

void PrintTo(const DevicePath& path, std::ostream* out) { *out << path.name; }

class WindowsDevicePath : public WindowsDriver, public testing::WithParamInterface<DevicePath> {};

// COM10 and above open only by their device path; a path given whole is kept.
TEST_P(WindowsDevicePath, IsTheDeviceNamespacesName)
{
    ASSERT_TRUE(line.open(GetParam().device, Settings(4800), 100ms)) << lastReport();
    EXPECT_EQ(driver.opened, std::wstring(GetParam().opened));
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsDevicePath,
                         testing::Values(DevicePath{"com3", "COM3", L"\\\\.\\COM3"},
                                         DevicePath{"com10", "COM10", L"\\\\.\\COM10"},
                                         DevicePath{"givenWhole", "\\\\.\\COM12", L"\\\\.\\COM12"}),
                         [](const testing::TestParamInfo<DevicePath>& info) { return info.param.name; });

class WindowsMismatch : public WindowsDriver, public testing::WithParamInterface<Mismatch> {};

TEST_P(WindowsMismatch, WhatTheDriverHoldsIsCheckedAgainstWhatWasAsked)
{
    const Mismatch& row = GetParam();
    driver.holds = row.held;
    const int before = LastReportFor(kPort).count;
    EXPECT_EQ(line.open("COM3", row.asked, 100ms), row.details.empty()) << lastReport();
    const LastReport last = LastReportFor(kPort);
    ExpectSaidAsTheRow(last.count > before ? last.said : std::nullopt, row);
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowsMismatch, testing::ValuesIn(Mismatches()),
                         [](const testing::TestParamInfo<Mismatch>& row) { return std::string(row.param.name); });

// Windows keeps a COM number to its device: a COMn that is not there now,
// even after it was opened on a device, is asked for as itself and never
// as another port that the system lists.
TEST_F(WindowsDriver, AMissingComNumberIsNeverAnotherPort)
{
    ::SetEnvironmentVariableA("RS232_COM5", nullptr);
    HoldPort(5, "COM5");
    const PortDevice chosen = DeviceForPort(5);
    EXPECT_EQ(chosen.device, "COM5");
    EXPECT_FALSE(chosen.away);
    SerialLine five(5);
    ASSERT_TRUE(five.open(chosen.device, Settings(4800), 100ms));
    EXPECT_EQ(driver.opened, L"\\\\.\\COM5");
    five.close();
}

TEST_F(WindowsDriver, WhatWasSentDrainsBeforeNewSettingsAndBeforeClose)
{
    ASSERT_TRUE(line.open("COM3", Settings(4800), 100ms));
    driver.calls.clear();
    line.send(44);
    ASSERT_TRUE(line.open("COM3", Settings(9600), 100ms));
    EXPECT_EQ(driver.calls, "write flush setState ");
    driver.calls.clear();
    line.close();
    EXPECT_EQ(driver.calls, "flush setState close ");
}

TEST_F(WindowsDriver, AByteThatTheDriverDoesNotTakeInTimeIsReportedAsNotSent)
{
    ASSERT_TRUE(line.open("COM3", Settings(4800), 100ms));
    driver.writeTimesOut = true;
    line.send(44);
    EXPECT_EQ(lastReport(), "COM3 (COM3): the byte 44 was not sent: the device took nothing within 100 ms");
    EXPECT_TRUE(line.isOpen());
    driver.writeTimesOut = false;
    line.send(45);
    EXPECT_EQ(driver.sent, "-");
}

struct ClearFailure {
    const char* name;
    DWORD code;
    bool gone;
};

void PrintTo(const ClearFailure& failure, std::ostream* out) { *out << failure.name; }

class ClearCommErrorTest : public WindowsDriver, public testing::WithParamInterface<ClearFailure> {};

// Any failure says the device went, but that of a driver without the call,
// whose bytes are read all the same though it never counts them.
TEST_P(ClearCommErrorTest, FailsForAGoneDeviceOrReadsOn)
{
    ASSERT_TRUE(line.open("COM3", Settings(4800), 100ms));
    driver.waiting = "AB";
    driver.clearError = GetParam().code;
    if (GetParam().gone) {
        EXPECT_EQ(line.read(), -1);
        EXPECT_FALSE(line.isOpen());
        EXPECT_EQ(lastReport(), "COM3 (COM3): the device went away (cable pulled?); receiving stopped, open the port "
                                "again when it is back");
    } else {
        EXPECT_EQ(line.read(), 'A');
        EXPECT_EQ(line.read(), 'B');
        EXPECT_EQ(line.read(), -1);
        EXPECT_TRUE(line.isOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ClearCommErrorTest,
                         testing::Values(ClearFailure{"succeeds", 0, false},
                                         ClearFailure{"invalidFunction", ERROR_INVALID_FUNCTION, false},
                                         ClearFailure{"notSupported", ERROR_NOT_SUPPORTED, false},
                                         ClearFailure{"invalidParameter", ERROR_INVALID_PARAMETER, false},
                                         ClearFailure{"ioDevice", ERROR_IO_DEVICE, true},
                                         ClearFailure{"semTimeout", ERROR_SEM_TIMEOUT, true},
                                         ClearFailure{"noSuchDevice", ERROR_DEV_NOT_EXIST, true}));

} // namespace
