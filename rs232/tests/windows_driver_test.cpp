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
#include "windows_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

class DriverDouble : public CommApi {
public:
    HANDLE open(const std::wstring& path, DWORD shareMode) override
    {
        opened = path;
        sharedAs = shareMode;
        if (openError) {
            ::SetLastError(openError);
            return INVALID_HANDLE_VALUE;
        }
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
    BOOL setTimeouts(HANDLE, const COMMTIMEOUTS& asked) override
    {
        timeouts = asked;
        return TRUE;
    }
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
        if (readError) {
            *got = 0;
            ::SetLastError(readError);
            return FALSE;
        }
        *got = static_cast<DWORD>(std::min<std::size_t>(size, waiting.size()));
        waiting.copy(static_cast<char*>(bytes), *got);
        waiting.erase(0, *got);
        return TRUE;
    }
    // Success with nothing written is how a write's timeout ends.
    BOOL write(HANDLE, const void* bytes, DWORD size, DWORD* written) override
    {
        calls += "write ";
        if (writeError) {
            *written = 0;
            ::SetLastError(writeError);
            return FALSE;
        }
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
    BOOL setupQueues(HANDLE, DWORD receive, DWORD send) override
    {
        calls += "setupQueues(" + std::to_string(receive) + "," + std::to_string(send) + ") ";
        return TRUE;
    }
    BOOL escape(HANDLE, DWORD function) override
    {
        static const char* const kNames[] = {"", "SETXOFF", "SETXON", "SETRTS", "CLRRTS", "SETDTR", "CLRDTR", "RESETDEV", "SETBREAK", "CLRBREAK"};
        escapes += std::string(function < 10 ? kNames[function] : "?") + " ";
        return TRUE;
    }
    BOOL modemStatus(HANDLE, DWORD* lines) override
    {
        *lines = modemLines;
        return TRUE;
    }
    BOOL purge(HANDLE, DWORD flags) override
    {
        purged = flags;
        return TRUE;
    }

    static inline const HANDLE kHandle = reinterpret_cast<HANDLE>(0x4321);
    // What the driver holds whatever it is asked, when set; the DCB numbers
    // parity and stop bits as the library's codes do.
    std::optional<HeldSettings> holds;
    DCB state = LeftByTheLastProgram();
    std::wstring opened;
    DWORD sharedAs = 0xFFFFFFFF;
    DWORD openError = 0;
    DWORD readError = 0;
    DWORD writeError = 0;
    DWORD modemLines = 0;
    DWORD purged = 0;
    COMMTIMEOUTS timeouts{};
    std::string escapes;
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
    HoldPort(5, {"COM5", "COM5", "USB Serial Port", "COM5"});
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

// Every frame a UART has, as the DCB asks for it.
struct DcbFrame {
    const char* name;
    std::int16_t parity;
    std::int16_t dataBits;
    std::int16_t stopBits;
    BYTE byteSize;
    BYTE dcbParity;
    BYTE dcbStopBits;
};

void PrintTo(const DcbFrame& row, std::ostream* out) { *out << row.name; }

class WindowsFrame : public WindowsDriver, public testing::WithParamInterface<DcbFrame> {};

TEST_P(WindowsFrame, IsAskedOfTheDriverAsSet)
{
    const DcbFrame& row = GetParam();
    Said reason{};
    ASSERT_TRUE(line.open("COM3", *LineSettingsFromCodes(2400, row.parity, row.dataBits, row.stopBits, &reason), 100ms))
        << lastReport();
    EXPECT_EQ(driver.state.ByteSize, row.byteSize) << "data bits";
    EXPECT_EQ(driver.state.Parity, row.dcbParity) << "parity";
    EXPECT_EQ(driver.state.fParity, row.dcbParity != NOPARITY ? TRUE : FALSE) << "the parity check";
    EXPECT_EQ(driver.state.StopBits, row.dcbStopBits) << "stop bits";
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowsFrame,
                         testing::Values(DcbFrame{"five1andAHalf", 0, 5, 1, 5, NOPARITY, ONE5STOPBITS},
                                         DcbFrame{"sixOdd", 1, 6, 0, 6, ODDPARITY, ONESTOPBIT},
                                         DcbFrame{"sevenEvenTwo", 2, 7, 2, 7, EVENPARITY, TWOSTOPBITS},
                                         DcbFrame{"eightMark", 3, 8, 0, 8, MARKPARITY, ONESTOPBIT},
                                         DcbFrame{"eightSpaceTwo", 4, 8, 2, 8, SPACEPARITY, TWOSTOPBITS}),
                         [](const testing::TestParamInfo<DcbFrame>& row) { return std::string(row.param.name); });

class WindowsTimeouts : public WindowsDriver, public testing::WithParamInterface<int> {};

// A ReadFile returns at once (MAXDWORD/0/0); a WriteFile within the open's
// timeout beyond its byte's own time, whatever the timeout.
TEST_P(WindowsTimeouts, ReadsReturnAtOnceAndWritesWithinTheOpensTimeout)
{
    ASSERT_TRUE(line.open("COM3", Settings(9600), std::chrono::milliseconds(GetParam())));
    EXPECT_EQ(driver.timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(driver.timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(driver.timeouts.ReadTotalTimeoutConstant, 0u);
    EXPECT_EQ(driver.timeouts.WriteTotalTimeoutConstant, DWORD(GetParam())) << "the open's timeout";
    EXPECT_EQ(driver.timeouts.WriteTotalTimeoutMultiplier, 2u) << "a byte's time at 9600 baud, rounded up";
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, WindowsTimeouts, testing::Values(0, 100));

// The port is the program's alone, its queues are asked for, and what
// waited in the driver before the open is dropped.
TEST_F(WindowsDriver, AnOpenTakesThePortAloneSetsItsQueuesAndDropsWhatWaited)
{
    ASSERT_TRUE(line.open("COM3", Settings(9600), 100ms));
    EXPECT_EQ(driver.sharedAs, 0u) << "shared with other programs";
    EXPECT_NE(driver.calls.find("setupQueues(65536,4096)"), std::string::npos) << driver.calls;
    EXPECT_EQ(driver.purged, DWORD(PURGE_RXCLEAR | PURGE_RXABORT));
}

struct Failure {
    const char* name;
    DWORD code;
};

void PrintTo(const Failure& row, std::ostream* out) { *out << row.name; }

class WindowsGone : public WindowsDriver, public testing::WithParamInterface<Failure> {};

// Each code by which a read or a write says the device went is reported
// once, as gone, whatever comes after.
TEST_P(WindowsGone, AReadOrAWriteThatSaysSoIsReportedOnceAsGone)
{
    for (const bool reading : {true, false}) {
        ASSERT_TRUE(line.open("COM3", Settings(9600), 100ms));
        const int before = LastReportFor(kPort).count;
        (reading ? driver.readError : driver.writeError) = GetParam().code;
        if (reading)
            EXPECT_EQ(line.read(), -1);
        else
            line.send(44);
        EXPECT_FALSE(line.isOpen()) << (reading ? "ReadFile" : "WriteFile");
        line.send(44);
        EXPECT_EQ(line.read(), -1);
        EXPECT_EQ(LastReportFor(kPort).count, before + 1) << (reading ? "ReadFile" : "WriteFile");
        ASSERT_TRUE(LastReportFor(kPort).said);
        EXPECT_EQ(LastReportFor(kPort).said->reason, Reason::Vanished);
        driver.readError = driver.writeError = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsGone,
                         testing::Values(Failure{"accessDenied", ERROR_ACCESS_DENIED},
                                         Failure{"operationAborted", ERROR_OPERATION_ABORTED},
                                         Failure{"badCommand", ERROR_BAD_COMMAND},
                                         Failure{"deviceNotConnected", ERROR_DEVICE_NOT_CONNECTED},
                                         Failure{"notReady", ERROR_NOT_READY},
                                         Failure{"deviceRemoved", ERROR_DEVICE_REMOVED},
                                         Failure{"generalFailure", ERROR_GEN_FAILURE}),
                         [](const testing::TestParamInfo<Failure>& row) { return std::string(row.param.name); });

struct OpenRefusal {
    const char* name;
    DWORD code;
    Reason reason;
};

void PrintTo(const OpenRefusal& row, std::ostream* out) { *out << row.name; }

class WindowsOpenRefusal : public WindowsDriver, public testing::WithParamInterface<OpenRefusal> {};

TEST_P(WindowsOpenRefusal, GivesItsOwnReason)
{
    driver.openError = GetParam().code;
    EXPECT_FALSE(line.open("COM3", Settings(9600), 100ms));
    ASSERT_TRUE(LastReportFor(kPort).said);
    const Reason said = LastReportFor(kPort).said->reason;
    // A port that is not there names the ports the system lists, when there are any.
    if (GetParam().reason == Reason::DeviceMissing)
        EXPECT_TRUE(said == Reason::DeviceMissing || said == Reason::DeviceMissingListed) << lastReport();
    else
        EXPECT_EQ(said, GetParam().reason) << lastReport();
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsOpenRefusal,
                         testing::Values(OpenRefusal{"accessDeniedIsBusy", ERROR_ACCESS_DENIED, Reason::Busy},
                                         OpenRefusal{"sharingViolationIsBusy", ERROR_SHARING_VIOLATION, Reason::Busy},
                                         OpenRefusal{"fileNotFoundIsMissing", ERROR_FILE_NOT_FOUND, Reason::DeviceMissing},
                                         OpenRefusal{"otherCodesInTheSystemsWords", ERROR_GEN_FAILURE, Reason::CannotOpen}),
                         [](const testing::TestParamInfo<OpenRefusal>& row) { return std::string(row.param.name); });

// DTR, RTS and the break reach the driver's escape functions; the modem's
// status comes back as the input lines.
TEST_F(WindowsDriver, ModemLinesReachTheEscapeFunctionsAndComeBackFromTheStatus)
{
    ASSERT_TRUE(line.open("COM3", Settings(9600), 100ms));
    line.setDataTerminalReady(false);
    line.setDataTerminalReady(true);
    line.setRequestToSend(false);
    line.setRequestToSend(true);
    line.setBreak(true);
    line.setBreak(false);
    EXPECT_EQ(driver.escapes, "CLRDTR SETDTR CLRRTS SETRTS SETBREAK CLRBREAK ");
    const std::pair<DWORD, int> kLines[] = {{MS_CTS_ON, kClearToSend}, {MS_DSR_ON, kDataSetReady},
                                            {MS_RING_ON, kRingIndicator}, {MS_RLSD_ON, kCarrierDetect}};
    for (const auto& [status, input] : kLines) {
        driver.modemLines = status;
        EXPECT_EQ(line.inputs(), input) << status;
    }
    driver.modemLines = MS_CTS_ON | MS_RLSD_ON;
    EXPECT_EQ(line.inputs(), kClearToSend | kCarrierDetect);
}

// Text crosses to Windows' own calls and back as UTF-8, never through the
// code page of the day; the system's words come without their line break.
TEST(WindowsText, CrossesAsUtf8AndTheSystemsWordsEndWithoutALineBreak)
{
    const std::string czech = "Zařízení COM1 – ěščřžýáíé";
    EXPECT_EQ(Utf8(Wide(czech)), czech);
    EXPECT_EQ(Wide("\xC5\x99"), std::wstring(1, wchar_t(0x0159))) << "ř";
    const std::string words = SystemMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words.back(), '\n');
    EXPECT_NE(words.back(), '\r');
    // As a Czech Windows words it.
    EXPECT_EQ(MessageText(L"P\u0159\u00EDstup byl odep\u0159en.\r\n"), "P\xC5\x99\xC3\xADstup byl odep\xC5\x99\x65n.");
}

TEST_F(WindowsDriver, ADevicePathWithNonAsciiCharactersIsOpenedAsWritten)
{
    ASSERT_TRUE(line.open("\\\\.\\S\xC3\xA9riov\xC3\xBD", Settings(9600), 100ms));
    EXPECT_EQ(driver.opened, L"\\\\.\\S\u00E9riov\u00FD");
}

} // namespace
