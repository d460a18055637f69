#include "line_settings.h"
#include "port_names.h"
#include "pseudo_terminal.h"
#include "serial_line.h"

#include <gtest/gtest.h>

namespace {

struct Codes {
    const char* name;
    int16_t parity;
    int16_t dataBits;
    int16_t stopBits;
    QSerialPort::Parity wantParity;
    QSerialPort::DataBits wantDataBits;
    QSerialPort::StopBits wantStopBits;
};

void PrintTo(const Codes& codes, std::ostream* out) { *out << codes.name; }

#ifdef Q_OS_WIN
constexpr auto kOneAndAHalf = QSerialPort::OneAndHalfStop;
#else
constexpr auto kOneAndAHalf = QSerialPort::TwoStop;
#endif

class LineSettingsTest : public testing::TestWithParam<Codes> {};

TEST_P(LineSettingsTest, CodesBecomeTheSettingsAskedOfTheDevice)
{
    const Codes& codes = GetParam();
    QString reason;
    const auto settings = LineSettingsFromCodes(4800, codes.parity, codes.dataBits, codes.stopBits, &reason);
    ASSERT_TRUE(settings.has_value()) << qPrintable(reason);
    EXPECT_EQ(settings->baudRate, 4800);
    EXPECT_EQ(settings->parity, codes.wantParity);
    EXPECT_EQ(settings->dataBits, codes.wantDataBits);
    EXPECT_EQ(settings->stopBits, codes.wantStopBits);
}

// A pseudo-terminal clears parity and forces 8 data bits, which the line
// reports as refused, so on one only the rest of the settings can be seen.
TEST(SerialLine, OpensTheDeviceRawWithTheSettingsAsked)
{
    QString reason;
    const auto settings = LineSettingsFromCodes(31250, 0, 8, 2, &reason);
    ASSERT_TRUE(settings.has_value()) << qPrintable(reason);

    PseudoTerminal cable;
    SerialLine line(1);
    ASSERT_TRUE(line.open(QString::fromStdString(cable.device()), *settings, 100));
    const DeviceSettings held = cable.deviceSettings();
    EXPECT_EQ(held.baudRate, 31250);
    EXPECT_FALSE(held.parity);
    EXPECT_EQ(held.dataBits, 8);
    EXPECT_TRUE(held.twoStopBits);
    EXPECT_TRUE(held.raw);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LineSettingsTest,
    testing::Values(Codes{"none8one", 0, 8, 0, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
                    Codes{"odd7two", 1, 7, 2, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::TwoStop},
                    Codes{"even6one", 2, 6, 0, QSerialPort::EvenParity, QSerialPort::Data6, QSerialPort::OneStop},
                    Codes{"mark5oneAndAHalf", 3, 5, 1, QSerialPort::MarkParity, QSerialPort::Data5, kOneAndAHalf},
                    Codes{"space8two", 4, 8, 2, QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::TwoStop}));

struct Ordering {
    QStringList listed;
    QStringList ordered;
};

class PortOrderTest : public testing::TestWithParam<Ordering> {};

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
        Ordering{{"tty.usbserial-10", "cu.usbserial-10", "cu.Bluetooth-Incoming-Port", "tty.Bluetooth-Incoming-Port"},
                 {"cu.usbserial-10", "cu.Bluetooth-Incoming-Port"}},
        Ordering{{}, {}}));

} // namespace
