// SPDX-License-Identifier: MIT
#include "line_settings.h"
#include "mismatches.h"
#include "port_names.h"
#include "pseudo_terminal.h"
#include "report.h"
#include "serial_line.h"
#include "tty.h"
#include "tty_frame.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// One row of the parameterised test: the parity, data-bit and stop-bit codes as they are passed to
// LineSettingsFromCodes, and the enum values they must come back as. The rows below fix the
// mapping: parity codes 0 to 4 give None, Odd, Even, Mark and Space, and stop codes 0, 1 and 2
// give One, OneAndAHalf and Two.
struct Codes {
    const char* name;
    int16_t parity;
    int16_t dataBits;
    int16_t stopBits;
    Parity wantParity;
    StopBits wantStopBits;
};

// Lets googletest name a row by its name in test output instead of printing the struct's bytes.
void PrintTo(const Codes& codes, std::ostream* out) { *out << codes.name; }

class LineSettingsTest : public testing::TestWithParam<Codes> {};

TEST_P(LineSettingsTest, CodesBecomeTheSettingsAskedOfTheDevice)
{
    const Codes& codes = GetParam();
    Said reason{};
    const auto settings = LineSettingsFromCodes(4800, codes.parity, codes.dataBits, codes.stopBits, &reason);
    // An assertion, not an expectation, because the checks below dereference the optional; on
    // failure the reason the library filled in is printed through Words.
    ASSERT_TRUE(settings.has_value()) << Words(reason);
    EXPECT_EQ(settings->baudRate, 4800);
    EXPECT_EQ(settings->parity, codes.wantParity);
    // The data-bit code is compared with the result unchanged, so the code is the count of bits
    // itself.
    EXPECT_EQ(settings->dataBits, codes.dataBits);
    EXPECT_EQ(settings->stopBits, codes.wantStopBits);
}

INSTANTIATE_TEST_SUITE_P(Codes, LineSettingsTest,
                         testing::Values(Codes{"none8one", 0, 8, 0, Parity::None, StopBits::One},
                                         Codes{"odd7two", 1, 7, 2, Parity::Odd, StopBits::Two},
                                         Codes{"even6one", 2, 6, 0, Parity::Even, StopBits::One},
                                         Codes{"mark5oneAndAHalf", 3, 5, 1, Parity::Mark, StopBits::OneAndAHalf},
                                         Codes{"space8two", 4, 8, 2, Parity::Space, StopBits::Two}));

// Builds settings with no parity and 8 data bits at the given rate; the default stop code 0 gives
// one stop bit. The optional is dereferenced unchecked, so callers pass only codes the table above
// shows are accepted.
LineSettings Settings(std::int32_t baudRate, int16_t stopBits = 0)
{
    Said reason{};
    return *LineSettingsFromCodes(baudRate, 0, 8, stopBits, &reason);
}

// A pseudo-terminal clears parity and forces 8 data bits, which the line
// reports as refused, so on one only the rest of the settings can be seen.
TEST(SerialLine, OpensTheDeviceRawWithTheSettingsAsked)
{
    PseudoTerminal cable;
    SerialLine line(1);
    // Stop code 2 asks for two stop bits, and 31250 is not one of the classic rates, so the
    // read-back below shows both reached the device.
    ASSERT_TRUE(line.open(cable.device(), Settings(31250, 2), 100ms));
    const TtyLine held = cable.deviceSettings();
    EXPECT_EQ(held.baudRate, 31250);
    EXPECT_EQ(held.shape.parity, Parity::None);
    EXPECT_EQ(held.shape.dataBits, 8);
    EXPECT_EQ(held.shape.stopBits, StopBits::Two);
    EXPECT_TRUE(held.raw);
}

// A driver as a pseudo-terminal never is: one that rounds a rate to what it
// can make, holds bytes in its output queue until asked how many wait (and
// then sends one), and has modem lines.
class DriverDouble : public Tty {
public:
    // Installs itself through UseTty so that the line's tty calls reach these overrides, and
    // removes itself with nullptr in the destructor. In DrainTest the driver is declared before
    // the line, so the line is destroyed first, while the double is still installed.
    DriverDouble() { UseTty(this); }
    ~DriverDouble() override { UseTty(nullptr); }

    // When makes is set, both speeds become what it returns for the output speed asked. The rate
    // and the count still queued are recorded before the real call, so DrainTest can tell at which
    // rate bytes left and whether the queue was empty when the change came.
    bool setSettings(int fd, const TtySettings& settings) override
    {
        TtySettings held = settings;
        if (makes)
            held.c_ospeed = held.c_ispeed = static_cast<speed_t>(makes(static_cast<std::int32_t>(settings.c_ospeed)));
        rateNow = static_cast<std::int32_t>(held.c_ospeed);
        queuedAtEachChange.push_back(queued);
        return Tty::setSettings(fd, held);
    }

    // Each call sends one queued byte and records the rate in force, so five queued bytes polled
    // to zero give the counts 4, 3, 2, 1, 0 and five entries of rateNow. With drains false the
    // count never falls.
    long outputQueued(int) override
    {
        if (queued > 0 && drains) {
            --queued;
            ratesOnTheWire.push_back(rateNow);
        }
        return queued;
    }

    // The default -1 is the "cannotTell" row of InputLinesTest, which expects no input bits.
    int modemLines(int) override { return lines; }

    long uartBaudBase(int) override { return baudBase; }

    bool getSettings(int fd, TtySettings* settings) override
    {
        // The real read runs first so that its failure is still reported; only a successful read
        // is then replaced by holds.
        if (!Tty::getSettings(fd, settings))
            return false;
        if (holds)
            *settings = *holds;
        return true;
    }

    // What the driver holds whatever it is asked, when set.
    std::optional<TtySettings> holds;

    // Null leaves the rate as asked.
    std::int32_t (*makes)(std::int32_t) = nullptr;
    long baudBase = 0;
    long queued = 0;
    bool drains = true;
    int lines = -1;
    std::int32_t rateNow = 0;
    std::vector<std::int32_t> ratesOnTheWire;
    std::vector<long> queuedAtEachChange;
};

struct Rounding {
    const char* name;
    std::int32_t asked;
    std::int32_t (*makes)(std::int32_t);
    long baudBase;
    // The rate the device runs at, when it is too far off; 0 when it opens.
    std::int32_t runsAt;
};

void PrintTo(const Rounding& rounding, std::ostream* out) { *out << rounding.name; }

class BaudReadBackTest : public testing::TestWithParam<Rounding> {};

// Worked cases from the rows: 31250 made as 38400 is 23% off and refused; 115200 made as 115384 is
// 0.16% off and opens; 10000 made as 10200 is exactly 2% off and still opens, so the limit is
// inclusive.
TEST_P(BaudReadBackTest, ARateTheDeviceCannotMakeWithinTwoPercentIsRefused)
{
    const Rounding& rounding = GetParam();
    PseudoTerminal cable;
    DriverDouble driver;
    driver.makes = rounding.makes;
    driver.baudBase = rounding.baudBase;
    SerialLine line(1);
    // Stderr is captured before the open so that the refusal is caught, and it is read back on
    // every path so that the capture always ends.
    testing::internal::CaptureStderr();
    // A runsAt of 0 marks a row that must open.
    const bool opens = rounding.runsAt == 0;
    EXPECT_EQ(line.open(cable.device(), Settings(rounding.asked), 100ms), opens);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.isOpen(), opens);
    if (!opens) {
        EXPECT_EQ(said, "RS232: COM1 (" + cable.device() + "): refuses the baud rate " + std::to_string(rounding.asked)
                            + ": the device runs at " + std::to_string(rounding.runsAt) + " baud\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, BaudReadBackTest,
    testing::Values(
        Rounding{"cp210xRounds31250Up", 31250, [](std::int32_t) { return 38400; }, 0, 38400},
        Rounding{"ftdiFallsBackTo9600", 250000, [](std::int32_t) { return 9600; }, 0, 9600},
        Rounding{"ftdiWithinItsDivisor", 115200, [](std::int32_t) { return 115384; }, 0, 0},
        Rounding{"twoPercentOffStillReads", 10000, [](std::int32_t) { return 10200; }, 0, 0},
        Rounding{"exact", 31250, [](std::int32_t rate) { return rate; }, 0, 0},
        // The 8250 driver holds the rate asked and programs 115200 / 4.
        Rounding{"uartDividesItsClockForMidi", 31250, [](std::int32_t rate) { return rate; }, 115200, 28800},
        Rounding{"uartDividesItsClockFor74880", 74880, [](std::int32_t rate) { return rate; }, 115200, 57600},
        Rounding{"uartMakes2400Exactly", 2400, [](std::int32_t rate) { return rate; }, 115200, 0}));

// A tty that holds what its driver made of the settings, in termios' bits.
TtySettings TtyHolding(const HeldSettings& held)
{
    // BOTHER marks c_ispeed and c_ospeed as holding the rate itself rather than a speed code,
    // which lets any rate, 2447 for one, be held. The held parity and stop codes are cast straight
    // to the enums, in the same numbering as LineSettingsFromCodes.
    TtySettings settings{};
    settings.c_cflag = CREAD | CLOCAL | BOTHER
        | TtyFrameBits({held.dataBits, static_cast<Parity>(held.parity), static_cast<StopBits>(held.stopBits)});
    settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(held.baudRate);
    return settings;
}

class TtyMismatchTest : public testing::TestWithParam<Mismatch> {};

TEST_P(TtyMismatchTest, WhatTheDriverHoldsIsCheckedAgainstWhatWasAsked)
{
    const Mismatch& row = GetParam();
    PseudoTerminal cable;
    DriverDouble driver;
    driver.holds = TtyHolding(row.held);
    SerialLine line(1);
    testing::internal::CaptureStderr();
    // The report count is taken before the open, so a report left on port 1 by an earlier test is
    // not taken as this open's.
    const int before = LastReportFor(1).count;
    EXPECT_EQ(line.open(cable.device(), row.asked, 100ms), row.details.empty());
    testing::internal::GetCapturedStderr();
    const LastReport last = LastReportFor(1);
    // No new report passes nullopt, which the row accepts only when its details are empty.
    ExpectSaidAsTheRow(last.count > before ? last.said : std::nullopt, row);
}

INSTANTIATE_TEST_SUITE_P(Rows, TtyMismatchTest, testing::ValuesIn(Mismatches()),
                         [](const testing::TestParamInfo<Mismatch>& row) { return std::string(row.param.name); });

// What the device still holds goes out at the rate it was sent at: a
// change of settings, and the device's own settings put back at close,
// wait for it.
struct Change {
    const char* name;
    void (*make)(SerialLine& line, const std::string& device);
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

// A line open at 1200 baud on a driver that still holds five bytes.
class DrainTest : public testing::TestWithParam<Change> {
protected:
    void SetUp() override
    {
        // The line opens at 1200 through the double before the queue is filled, so the open itself
        // finds nothing to wait for.
        ASSERT_TRUE(line.open(cable.device(), Settings(1200), 100ms));
        // The setSettings made by the open is dropped, leaving only the change under test on
        // record.
        driver.queuedAtEachChange.clear();
        driver.queued = 5;
    }

    PseudoTerminal cable;
    DriverDouble driver;
    SerialLine line{1};
};

TEST_P(DrainTest, BytesQueuedBeforeAChangeAllLeaveAtTheOldRate)
{
    GetParam().make(line, cable.device());
    EXPECT_EQ(driver.ratesOnTheWire, std::vector<std::int32_t>(5, 1200));
    ASSERT_FALSE(driver.queuedAtEachChange.empty());
    // The first change saw an empty queue, so the waiting came before the new settings.
    EXPECT_EQ(driver.queuedAtEachChange.front(), 0);
}

TEST_P(DrainTest, ADeviceThatNeverDrainsHoldsTheChangeUpOnlyForATimeLimit)
{
    driver.drains = false;
    const auto start = std::chrono::steady_clock::now();
    GetParam().make(line, cable.device());
    // Without draining, the wait must end by its own limit; the run must still take under three
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // Exactly one change is made, and it finds all five bytes still queued, so the change went
    // ahead after the limit rather than being dropped.
    EXPECT_EQ(driver.queuedAtEachChange, std::vector<long>{5}) << "the change was not made after the limit";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DrainTest,
    testing::Values(Change{"newRate", [](SerialLine& line, const std::string& device) {
                               EXPECT_TRUE(line.open(device, Settings(9600), 100ms));
                           }},
                    Change{"close", [](SerialLine& line, const std::string&) { line.close(); }}));

// Maps the ioctl modem bits to the input bits expected; 16, 32, 64 and 128 are the CTS, DSR, RI
// and carrier-detect bits of a 16550's modem status register.
struct ModemLines {
    const char* name;
    int lines;
    int bits;
};

void PrintTo(const ModemLines& row, std::ostream* out) { *out << row.name; }

class InputLinesTest : public testing::TestWithParam<ModemLines> {};

TEST_P(InputLinesTest, EachDeviceLineSetsItsBitOfTheModemStatusRegister)
{
    PseudoTerminal cable;
    DriverDouble driver;
    driver.lines = GetParam().lines;
    SerialLine line(1);
    ASSERT_TRUE(line.open(cable.device(), Settings(9600), 100ms));
    EXPECT_EQ(line.inputs(), GetParam().bits);
    line.close();
    // A closed line reports no inputs, whatever the driver holds.
    EXPECT_EQ(line.inputs(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, InputLinesTest,
                         testing::Values(ModemLines{"clearToSend", TIOCM_CTS, 16},
                                         ModemLines{"dataSetReady", TIOCM_DSR, 32},
                                         ModemLines{"ringIndicator", TIOCM_RI, 64},
                                         ModemLines{"carrierDetect", TIOCM_CD, 128},
                                         ModemLines{"allFour", TIOCM_CTS | TIOCM_DSR | TIOCM_RI | TIOCM_CD, 240},
                                         ModemLines{"outputsAreNoInputs", TIOCM_DTR | TIOCM_RTS | TIOCM_LE, 0},
                                         ModemLines{"cannotTell", -1, 0}));

struct Ordering {
    std::vector<std::string> listed;
    std::vector<std::string> ordered;
};

class PortOrderTest : public testing::TestWithParam<Ordering> {};

// The rows show the order: ttyACM and ttyUSB names come before ttyS names, and the numbers are
// compared as numbers, so ttyUSB2 comes before ttyUSB10; an empty list stays empty.
TEST_P(PortOrderTest, UsbAdaptersComeFirstInNaturalOrder)
{
    EXPECT_EQ(InPortOrder(GetParam().listed), GetParam().ordered);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PortOrderTest,
    testing::Values(
        Ordering{{"ttyS1", "ttyS0", "ttyUSB0"}, {"ttyUSB0", "ttyS0", "ttyS1"}},
        Ordering{{"ttyUSB10", "ttyS10", "ttyUSB2", "ttyACM0", "ttyS2"},
                 {"ttyACM0", "ttyUSB2", "ttyUSB10", "ttyS2", "ttyS10"}},
        Ordering{{}, {}}));

} // namespace
