// SPDX-License-Identifier: MIT
// The library's ports over the network, against ser2net, an RFC 2217 server
// that the library's code never saw, serving a pseudo-terminal that the test
// holds as the far end of the cable.
#include "RS232.h"
#include "pseudo_terminal.h"
#include "port_checks.h"
#include "loopback_server.h"
#include "ser2net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int16_t kPort = 2;

class Ser2netTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "ser2net did not start";
        ::setenv("RS232_COM2", server.address().c_str(), 1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(OPENCOM(kPort, 2400, 0, 8, 0, 100, 1), 1) << testing::internal::GetCapturedStderr();
    }

    void TearDown() override
    {
        CLOSECOM(kPort);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedReports);
    }

    PseudoTerminal cable;
    Ser2net server{cable.device(), FreeTcpPort()};
    std::string expectedReports;
};

TEST_F(Ser2netTest, TheBaudRateAskedReachesTheDevice)
{
    EXPECT_EQ(cable.deviceSettings().baudRate, 2400);
    EXPECT_EQ(OPENCOM(kPort, 19200, 0, 8, 2, 100, 1), 1);
    EXPECT_EQ(cable.deviceSettings().baudRate, 19200);
    EXPECT_EQ(cable.deviceSettings().shape.stopBits, 2);
}

TEST_F(Ser2netTest, EveryByteValueCrossesBothWaysUnchangedAndInOrder)
{
    cable.write(EveryByte());
    EXPECT_EQ(ReadBytes(kPort, 256), EveryByte());
    for (const unsigned char byte : EveryByte())
        SENDBYTE(kPort, byte);
    EXPECT_EQ(cable.read(256, 5s), EveryByte());
}

TEST_F(Ser2netTest, ReadbyteGivesMinusOneAtOnceWhenNothingWaits) { ExpectReadbyteNeverWaits(kPort); }

TEST_F(Ser2netTest, ModemLinesReturnAtOnceThoughTheServerNeverAnswers)
{
    const auto start = std::chrono::steady_clock::now();
    DTR(kPort, 0);
    RTS(kPort, 0);
    DTR(kPort, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(READBYTE(kPort), -1);
    SENDBYTE(kPort, 44);
    EXPECT_EQ(cable.read(1, 5s), std::vector<unsigned char>{44});
}

TEST_F(Ser2netTest, AServerThatStopsIsReportedOnceAndThePortOpensAgainWhenItIsBack)
{
    cable.write("ab");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(ReadBytes(kPort, 1), std::vector<unsigned char>{'a'});
    server.stop();
    EXPECT_EQ(ReadBytes(kPort, 2, 1s), std::vector<unsigned char>{'b'});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(READBYTE(kPort), -1);
    SENDBYTE(kPort, 1);
    expectedReports = "RS232: COM2 (" + server.address()
                      + "): the server closed the connection; receiving stopped, open the port again when it is back\n";
    EXPECT_EQ(OPENCOM(kPort, 2400, 0, 8, 0, 100, 1), 0);
    expectedReports += "RS232: COM2 (" + server.address() + "): nothing listens there; is the server running?\n";
    ASSERT_TRUE(server.start());
    EXPECT_EQ(OPENCOM(kPort, 2400, 0, 8, 0, 100, 1), 1);
    SENDBYTE(kPort, 7);
    EXPECT_EQ(cable.read(1, 5s), std::vector<unsigned char>{7});
}

TEST_F(Ser2netTest, TheDeviceOfThePortIsTheAddress)
{
    char text[200];
    EXPECT_EQ(COMDEVICE(kPort, text, sizeof text), 1);
    EXPECT_EQ(std::string(text).rfind(server.address() + " (a serial port over the network", 0), 0u) << text;
}

} // namespace

namespace {

struct Unreachable {
    const char* name;
    // The server there, if any, and else the address; none for a free port.
    std::optional<LoopbackServer::Kind> server;
    const char* address;
    int32_t reason;
    const char* words;
};

void PrintTo(const Unreachable& unreachable, std::ostream* out) { *out << unreachable.name; }

class UnreachableTest : public testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableTest, FailsTheOpenWithItsOwnReason)
{
    const Unreachable& unreachable = GetParam();
    std::optional<LoopbackServer> server;
    std::string address = unreachable.address;
    if (address.empty())
        address = "rfc2217://127.0.0.1:" + std::to_string(FreeTcpPort());
    if (unreachable.server) {
        server.emplace(*unreachable.server);
        address = server->address();
    }
    ::setenv("RS232_COM3", address.c_str(), 1);
    // The port list names the address without connecting.
    char text[200];
    const bool anAddress = unreachable.reason != RS232_NOT_AN_ADDRESS;
    EXPECT_EQ(COMDEVICE(3, text, sizeof text), anAddress ? 1 : 0);
    if (anAddress)
        EXPECT_EQ(std::string(text), address + " (a serial port over the network)");
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OPENCOM(3, 9600, 0, 8, 0, 100, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the open was not bounded in time";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("RS232: COM3 (" + address + "): " + unreachable.words, 0), 0u) << said;
    char parts[256];
    EXPECT_EQ(COMREASON(3, RS232_LAST_REPORT, parts, sizeof parts), unreachable.reason);
    EXPECT_EQ(READBYTE(3), -1);
    ::unsetenv("RS232_COM3");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UnreachableTest,
    testing::Values(
        Unreachable{"nothingListens", std::nullopt, "", RS232_NOTHING_LISTENING,
                    "nothing listens there; is the server running?"},
        Unreachable{"notRfc2217", LoopbackServer::Kind::Silent, "", RS232_SERVER_SILENT,
                    "the server does not answer the line settings (is it an RFC 2217 server?)"},
        Unreachable{"closesAtOnce", LoopbackServer::Kind::ClosesAtOnce, "", RS232_SERVER_HUNG_UP,
                    "the server closed the connection at once; is the port in use by someone else?"},
        Unreachable{"neverAnswers", LoopbackServer::Kind::NeverAnswers, "", RS232_NO_ANSWER,
                    "the server does not answer within 2000 ms"},
        Unreachable{"unknownHost", std::nullopt, "rfc2217://no-such-host.invalid:7001", RS232_UNKNOWN_HOST,
                    "the host no-such-host.invalid is not known: "},
        Unreachable{"notAnAddress", std::nullopt, "rfc2217://127.0.0.1", RS232_NOT_AN_ADDRESS,
                    "is not a network address; write rfc2217://HOST:PORT"}),
    [](const testing::TestParamInfo<Unreachable>& info) { return info.param.name; });

} // namespace
