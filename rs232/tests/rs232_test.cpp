// SPDX-License-Identifier: MIT
#include "RS232.h"
#include "port_checks.h"
#include "signal_ticks.h"
#include "pseudo_terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class Rs232Test : public testing::Test {
protected:
    void SetUp() override
    {
        cable.becomePort(1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1);
    }

    void TearDown() override
    {
        CLOSECOM(1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, expectedReports) << "the library wrote more, or less, than its reports";
    }

    PseudoTerminal cable;
    std::string expectedReports;
};

TEST_F(Rs232Test, EveryByteValueCrossesBothWaysUnchangedAndInOrder)
{
    cable.write(EveryByte());
    EXPECT_EQ(ReadBytes(1, 256), EveryByte());

    for (const unsigned char byte : EveryByte())
        SENDBYTE(1, byte);
    EXPECT_EQ(cable.read(256, 5s), EveryByte());
}

TEST_F(Rs232Test, ReadbyteGivesMinusOneAtOnceWhenNothingWaits) { ExpectReadbyteNeverWaits(1); }

TEST_F(Rs232Test, ABurstOfAHundredThousandBytesArrivesWholeAndInOrder)
{
    std::vector<unsigned char> burst(100000);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<unsigned char>((i * 7 + i / 256) & 0xFF);
    std::thread far([&] { cable.write(burst); });
    const auto got = ReadBytes(1, burst.size(), 30s);
    far.join();
    EXPECT_EQ(got, burst);
}

TEST_F(Rs232Test, OpeningAnOpenPortAppliesTheNewBaudRate)
{
    EXPECT_EQ(cable.deviceSettings().baudRate, 9600);
    EXPECT_EQ(OPENCOM(1, 19200, 0, 8, 0, 100, 1), 1);
    EXPECT_EQ(cable.deviceSettings().baudRate, 19200);
    SENDBYTE(1, 42);
    EXPECT_EQ(cable.read(1, 5s), std::vector<unsigned char>{42});
}

TEST_F(Rs232Test, NonStandardBaudRateOpens)
{
    EXPECT_EQ(OPENCOM(1, 31250, 0, 8, 0, 100, 1), 1);
}

TEST_F(Rs232Test, AValueThatIsNoByteIsReportedAndNotSent)
{
    SENDBYTE(1, 256);
    SENDBYTE(1, -1);
    EXPECT_TRUE(cable.read(1, std::chrono::milliseconds(100)).empty());
    expectedReports = "RS232: COM1 (" + cable.device() + "): 256 is not a byte; nothing was sent\n"
                      "RS232: COM1 (" + cable.device() + "): -1 is not a byte; nothing was sent\n";
}

// The far end reads nothing: once the system's buffers are full, a byte
// waits the whole timeout, whatever signals come meanwhile, and a run of
// bytes not sent is one report.
TEST_F(Rs232Test, AByteNotTakenWaitsItsTimeoutThroughSignalsAndARunIsReportedOnce)
{
    ASSERT_EQ(OPENCOM(1, 9600, 0, 8, 0, 500, 1), 1);
    const int32_t before = COMREPORT(1, nullptr, 0);
    for (int i = 0; i < 100'000 && COMREPORT(1, nullptr, 0) == before; ++i)
        SENDBYTE(1, 44);
    ASSERT_EQ(COMREPORT(1, nullptr, 0), before + 1) << "the far end took everything";
    SignalTicks ticks(50ms);
    const auto start = std::chrono::steady_clock::now();
    SENDBYTE(1, 44);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms) << "a signal was taken for the end of the wait";
    EXPECT_EQ(COMREPORT(1, nullptr, 0), before + 1) << "a run of bytes not sent is one report";
    expectedReports = "RS232: COM1 (" + cable.device() + "): the byte 44 was not sent: the device took nothing within 500 ms\n";
}

TEST_F(Rs232Test, PortZeroAndPortsNotOpenAreNoOps)
{
    CLOSECOM(0);
    SENDBYTE(0, 65);
    SENDBYTE(3, 65);
    CLOSECOM(3);
    CLOSECOM(99);
    EXPECT_EQ(READBYTE(0), -1);
    EXPECT_EQ(READBYTE(3), -1);
    EXPECT_EQ(READBYTE(-5), -1);
    EXPECT_TRUE(cable.read(1, 100ms).empty()) << "a byte went out on the open port";
}

// The far end hangs up, as a pulled cable does; the library notices at the
// next send or at the next READBYTE that finds its buffer empty.
class FarEndClosingTest : public Rs232Test, public testing::WithParamInterface<bool> {};

TEST_P(FarEndClosingTest, StopsReceivingAfterWhatCameBeforeWithOneReport)
{
    const bool sendAfterHangUp = GetParam();
    cable.write("abc");
    ASSERT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'a'});
    cable.hangUp();
    if (sendAfterHangUp)
        SENDBYTE(1, 1);
    EXPECT_EQ(ReadBytes(1, 2), (std::vector<unsigned char>{'b', 'c'}));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(READBYTE(1), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "READBYTE waited on a vanished device";
    SENDBYTE(1, 2);

    PseudoTerminal back;
    back.becomePort(1);
    EXPECT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1);
    back.write("d");
    EXPECT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'d'});
    expectedReports = "RS232: COM1 (" + cable.device()
        + "): the device went away (cable pulled?); receiving stopped, open the port again when it is back\n";
}

INSTANTIATE_TEST_SUITE_P(NoticedAt, FarEndClosingTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& row) {
                             return row.param ? "TheNextSend" : "TheNextRead";
                         });

// A USB adapter pulled and plugged back while nobody read: the same name
// (here a link, as /dev/serial/by-id/... is) now leads to a new device, and
// one OPENCOM opens it.
TEST_F(Rs232Test, APortWhoseDeviceVanishedUnnoticedReopensInOneCall)
{
    const std::string link = "/tmp/rs232-test-adapter-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(cable.device().c_str(), link.c_str()), 0);
    ::setenv("RS232_COM1", link.c_str(), 1);
    ASSERT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1);
    cable.hangUp();
    PseudoTerminal pluggedBack;
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(pluggedBack.device().c_str(), link.c_str()), 0);

    EXPECT_EQ(OPENCOM(1, 9600, 0, 8, 0, 100, 1), 1);
    pluggedBack.write("e");
    EXPECT_EQ(ReadBytes(1, 1), std::vector<unsigned char>{'e'});
    ::unlink(link.c_str());
}

// A port left open and never read: with an event loop running, nothing may
// take what arrives into the program. The far end then finds the system's
// buffers full, and every byte it got in is still there, in order.
TEST_F(Rs232Test, APortNobodyReadsIsNotReadIntoMemory)
{
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    cable.setNonBlocking();
    std::vector<unsigned char> offered;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500 && offered.size() < 10'000'000) {
        std::vector<unsigned char> piece(1024);
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<unsigned char>((offered.size() + i) * 13 / 7);
        const std::size_t taken = cable.offer(piece);
        offered.insert(offered.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_LT(offered.size(), 1u << 20) << "the program took in what nobody read";
    EXPECT_EQ(ReadBytes(1, offered.size() + 1, 500ms), offered);
}

// The rate that READBYTE's documentation promises for a 100 ms poll: 40 KB/s,
// arriving in pieces every millisecond as from a USB adapter. On a
// pseudo-terminal the far end's writes would be refused (EAGAIN) if the
// system's buffers ran full, where a real UART would lose the bytes.
TEST_F(Rs232Test, AHundredMillisecondPollLosesNothingAtFortyKilobytesASecond)
{
    cable.setNonBlocking();
    constexpr std::size_t kPiece = 40;
    constexpr int kPieces = 1500;
    std::vector<unsigned char> sent;
    std::size_t refused = 0;
    std::thread far([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPieces; ++i) {
            std::vector<unsigned char> piece(kPiece);
            for (std::size_t j = 0; j < kPiece; ++j)
                piece[j] = static_cast<unsigned char>(sent.size() + j);
            const std::size_t taken = cable.offer(piece);
            refused += kPiece - taken;
            sent.insert(sent.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
            std::this_thread::sleep_until(start + (i + 1) * 1ms);
        }
    });
    std::vector<unsigned char> got;
    for (int tick = 0; tick < 25; ++tick) {
        std::this_thread::sleep_for(100ms);
        for (int16_t value = READBYTE(1); value >= 0; value = READBYTE(1))
            got.push_back(static_cast<unsigned char>(value));
    }
    far.join();
    for (int16_t value = READBYTE(1); value >= 0; value = READBYTE(1))
        got.push_back(static_cast<unsigned char>(value));
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(got, sent);
}

struct BadOpen {
    const char* name;
    int32_t baud;
    int16_t parity;
    int16_t dataBits;
    int16_t stopBits;
};

void PrintTo(const BadOpen& open, std::ostream* out) { *out << open.name; }

class BadSettingsTest : public testing::TestWithParam<BadOpen> {};

TEST_P(BadSettingsTest, GiveZeroWithOneReportAndLeaveThePortClosed)
{
    PseudoTerminal cable;
    cable.becomePort(2);
    testing::internal::CaptureStderr();
    const auto& open = GetParam();
    EXPECT_EQ(OPENCOM(2, open.baud, open.parity, open.dataBits, open.stopBits, 100, 1), 0);
    SENDBYTE(2, 65);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("RS232: COM2 (" + cable.device() + "): ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(cable.read(1, 100ms).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingsTest,
    testing::Values(BadOpen{"dataBits9", 9600, 0, 9, 0}, BadOpen{"dataBits4", 9600, 0, 4, 0},
                    BadOpen{"parity5", 9600, 5, 8, 0}, BadOpen{"parityMinus1", 9600, -1, 8, 0},
                    BadOpen{"oneAndAHalfWith8Bits", 9600, 0, 8, 1}, BadOpen{"twoWith5Bits", 9600, 0, 5, 2},
                    BadOpen{"stopCode3", 9600, 0, 8, 3}, BadOpen{"baud0", 0, 0, 8, 0},
                    BadOpen{"baudNegative", -9600, 0, 8, 0}));

// What waited in the driver before the open is dropped; what comes after is
// read, and a port that is open already keeps what it received.
TEST(Rs232Open, BytesThatWaitedBeforeTheOpenAreDropped)
{
    PseudoTerminal cable;
    cable.becomePort(5);
    cable.write(std::string("stale"));
    testing::internal::CaptureStderr();
    ASSERT_EQ(OPENCOM(5, 9600, 0, 8, 0, 100, 1), 1);
    cable.write(std::string("44"));
    EXPECT_EQ(ReadBytes(5, 2), (std::vector<unsigned char>{'4', '4'}));
    cable.write(std::string("7"));
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(OPENCOM(5, 2400, 0, 8, 0, 100, 1), 1);
    EXPECT_EQ(ReadBytes(5, 1), std::vector<unsigned char>{'7'});
    CLOSECOM(5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Rs232Open, PortsOutsideOneToSevenAreNeverOpened)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPENCOM(0, 9600, 0, 8, 0, 100, 1), 0);
    EXPECT_EQ(OPENCOM(8, 9600, 0, 8, 0, 100, 1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST(Rs232Open, AMissingDeviceIsReportedInWords)
{
    ::setenv("RS232_COM4", "/dev/no-such-serial-device", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPENCOM(4, 9600, 0, 8, 0, 100, 1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "RS232: COM4 (/dev/no-such-serial-device): the device does not exist; is the cable plugged in?\n");
}

TEST(Rs232Open, ADeviceOpenElsewhereIsReportedBusy)
{
    PseudoTerminal cable;
    cable.becomePort(5);
    cable.becomePort(6);
    ASSERT_EQ(OPENCOM(5, 9600, 0, 8, 0, 100, 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPENCOM(6, 9600, 0, 8, 0, 100, 1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("busy"), std::string::npos) << said;
    CLOSECOM(5);
}

TEST(Rs232Clock, CountsMillisecondsFromTimeinit)
{
    TIMEINIT();
    DELAY(30);
    EXPECT_GE(TIMEREAD(), 30);
    TIMEINIT();
    EXPECT_LT(TIMEREAD(), 30);
}

TEST(Rs232ModemLines, ClosedPortsReadZeroAndIgnoreWrites)
{
    DTR(3, 1);
    RTS(3, 1);
    TXD(3, 1);
    EXPECT_EQ(CTS(3), 0);
    EXPECT_EQ(DSR(3), 0);
    EXPECT_EQ(RI(3), 0);
    EXPECT_EQ(DCD(3), 0);
    EXPECT_EQ(INPUTS(3), 0);
    REALTIME();
    NORMALTIME();
}

} // namespace

namespace {

// The words for a person: the last report for a port, as on standard error,
// with a count that shows a new one; and the device a port names.
TEST(Rs232Words, TheLastReportIsWhatStandardErrorSaidWithACount)
{
    ::setenv("RS232_COM4", "/dev/nečeho", 1);
    char text[200] = {};
    const int32_t before = COMREPORT(4, text, sizeof text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPENCOM(4, 9600, 0, 8, 0, 100, 1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(COMREPORT(4, text, sizeof text), before + 1);
    EXPECT_EQ("RS232: " + std::string(text) + "\n", said);

    // Cut to the room given, never inside a character: "COM4 (/dev/ne" and
    // not half of the "č".
    char small[15] = {};
    COMREPORT(4, small, sizeof small);
    EXPECT_EQ(std::string(small), "COM4 (/dev/ne");
    EXPECT_EQ(COMREPORT(4, nullptr, 0), before + 1);
    EXPECT_EQ(COMREPORT(0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "");
}

TEST(Rs232Words, TheDeviceOfAPortInWords)
{
    PseudoTerminal cable;
    cable.becomePort(6);
    ::setenv("RS232_COM7", "/dev/no-such-serial-device", 1);
    char text[200] = {};
    EXPECT_EQ(COMDEVICE(6, text, sizeof text), 1);
    EXPECT_EQ(std::string(text), cable.device());
    EXPECT_EQ(COMDEVICE(7, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "/dev/no-such-serial-device, which does not exist");
    EXPECT_EQ(COMDEVICE(0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "there is no such port; ports are COM1 to COM7");
}

} // namespace

namespace {

// The parts that COMREASON wrote, each ended by a NUL.
std::vector<std::string> Parts(const char* parts, std::size_t size)
{
    std::vector<std::string> split;
    for (std::size_t at = 0; at < size && parts[at] != '\0';) {
        split.emplace_back(parts + at);
        at += split.back().size() + 1;
    }
    return split;
}

// The same reasons as codes with their parts, for a window in another language.
TEST(Rs232Words, ReasonsComeAsCodesWithTheDeviceAndTheDetails)
{
    PseudoTerminal cable;
    cable.becomePort(6);
    ::setenv("RS232_COM7", "/dev/no-such-serial-device", 1);
    char parts[256] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPENCOM(7, 9600, 0, 8, 0, 100, 1), 0);
    EXPECT_EQ(COMREASON(7, RS232_LAST_REPORT, parts, sizeof parts), RS232_DEVICE_MISSING);
    EXPECT_EQ(Parts(parts, sizeof parts), std::vector<std::string>{"/dev/no-such-serial-device"});
    EXPECT_EQ(OPENCOM(6, 9600, 2, 7, 0, 100, 1), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(COMREASON(6, RS232_LAST_REPORT, parts, sizeof parts), RS232_REFUSES_SETTINGS);
    EXPECT_EQ(Parts(parts, sizeof parts), (std::vector<std::string>{cable.device(), "8", "0", "0", "7", "2", "0"}));

    EXPECT_EQ(COMREASON(6, RS232_DEVICE_NOW, parts, sizeof parts), RS232_NO_REASON);
    EXPECT_EQ(Parts(parts, sizeof parts), std::vector<std::string>{cable.device()}) << "a device, no description";
    EXPECT_EQ(COMREASON(7, RS232_DEVICE_NOW, parts, sizeof parts), RS232_DEVICE_DOES_NOT_EXIST);
    EXPECT_EQ(COMREASON(0, RS232_LAST_REPORT, parts, sizeof parts), RS232_NO_SUCH_PORT);
    EXPECT_EQ(std::string(parts + 1), "7") << "no device, then the highest port";
    // A part that does not fit whole is left out.
    EXPECT_EQ(COMREASON(6, RS232_LAST_REPORT, parts, 4), RS232_REFUSES_SETTINGS);
    EXPECT_EQ(parts[0], '\0');
}

} // namespace
