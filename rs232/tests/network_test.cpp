// SPDX-License-Identifier: MIT
// The library's ports over the network, against ser2net, an RFC 2217 server
// that the library's code never saw, serving a pseudo-terminal that the test
// holds as the far end of the cable.
#include "RS232.h"
#include "pseudo_terminal.h"
#include "port_checks.h"
#include "loopback_server.h"
#include "ser2net.h"
#include "signal_ticks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <optional>
#include <cstdlib>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Port 2 is the one the fixture points at the server through RS232_COM2.
constexpr int16_t kPort = 2;

// SetUp starts ser2net on the pseudo-terminal, points COM2 at it and opens the port, leaving
// stderr captured until TearDown. TearDown compares everything reported with expectedReports,
// which is empty unless a test sets it. The cable is declared before the server because members
// are built in declaration order and the server is made from cable.device().
class Ser2netTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "ser2net did not start";
        ::setenv("RS232_COM2", server.address().c_str(), 1);
        testing::internal::CaptureStderr();
        // On failure the report captured so far is printed.
        ASSERT_EQ(OPENCOM(kPort, 2400, 0, 8, 0, 100, 1), 1) << testing::internal::GetCapturedStderr();
    }

    void TearDown() override
    {
        // The port is closed before the capture is read, so whatever the close reports is compared
        // too.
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
    // OPENCOM on a port already open carries the new settings to the device; stop code 2 is two
    // stop bits.
    EXPECT_EQ(OPENCOM(kPort, 19200, 0, 8, 2, 100, 1), 1);
    EXPECT_EQ(cable.deviceSettings().baudRate, 19200);
    EXPECT_EQ(cable.deviceSettings().shape.stopBits, StopBits::Two);
}

TEST_F(Ser2netTest, EveryByteValueCrossesBothWaysUnchangedAndInOrder)
{
    cable.write(EveryByte());
    EXPECT_EQ(ReadBytes(kPort, 256), EveryByte());
    for (const unsigned char byte : EveryByte())
        SENDBYTE(kPort, byte);
    // The far end reads with a 5 s limit, because bytes cross the server in a moment, not at once.
    EXPECT_EQ(cable.read(256, 5s), EveryByte());
}

TEST_F(Ser2netTest, ReadbyteGivesMinusOneAtOnceWhenNothingWaits) { ExpectReadbyteNeverWaits(kPort); }

// DTR and RTS requests go to a server that never answers them, yet the three calls must return
// within 100 ms and leave reading and sending working.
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
    // The pause lets both bytes reach the library before the server stops, so 'b' can still be
    // read afterwards.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(ReadBytes(kPort, 1), std::vector<unsigned char>{'a'});
    server.stop();
    EXPECT_EQ(ReadBytes(kPort, 2, 1s), std::vector<unsigned char>{'b'});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(READBYTE(kPort), -1);
    // Sending after the server stopped is what brings the single report of the closed connection.
    SENDBYTE(kPort, 1);
    expectedReports = "RS232: COM2 (" + server.address()
                      + "): the server closed the connection; receiving stopped, open the port again when it is back\n";
    // Reopening while the server is down fails with its own report; after a restart the same call
    // opens again.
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
    // rfind with position 0 is a prefix test: the text must begin with the address and its
    // description.
    EXPECT_EQ(std::string(text).rfind(server.address() + " (a serial port over the network", 0), 0u) << text;
}

} // namespace

namespace {

// One way to fail an open over the network: a local server of a given kind, or a fixed address,
// with the reason code and the start of the words expected.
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
    // An empty address takes a free local port, where nothing listens.
    if (address.empty())
        address = "rfc2217://127.0.0.1:" + std::to_string(FreeTcpPort());
    // A server's own address replaces whatever the row gave.
    if (unreachable.server) {
        server.emplace(*unreachable.server);
        address = server->address();
    }
    ::setenv("RS232_COM3", address.c_str(), 1);
    // The port list names the address without connecting.
    char text[200];
    // Only an address the library cannot read makes COMDEVICE return 0; for every other row it
    // names the address without connecting.
    const bool anAddress = unreachable.reason != RS232_NOT_AN_ADDRESS;
    EXPECT_EQ(COMDEVICE(3, text, sizeof text), anAddress ? 1 : 0);
    if (anAddress)
        EXPECT_EQ(std::string(text), address + " (a serial port over the network)");
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    // Each failure must end the open within 5 s.
    EXPECT_EQ(OPENCOM(3, 9600, 0, 8, 0, 100, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the open was not bounded in time";
    const std::string said = testing::internal::GetCapturedStderr();
    // A prefix test, because the unknown-host words end in ": " and the resolver's own text
    // follows.
    EXPECT_EQ(said.rfind("RS232: COM3 (" + address + "): " + unreachable.words, 0), 0u) << said;
    char parts[256];
    EXPECT_EQ(COMREASON(3, RS232_LAST_REPORT, parts, sizeof parts), unreachable.reason);
    // The failed open leaves nothing to read: READBYTE still gives -1.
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

// Telnet and Com Port Control as a hostile server speaks them.
constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kNop = 241, kWill = 251, kDont = 254, kComPort = 44;

// Sends all of bytes, unless the server is stopping; false once the client has gone.
bool SendAll(int connection, const std::vector<unsigned char>& bytes, const std::atomic<bool>& stopping)
{
    // Loops because send may take only part of the bytes; MSG_NOSIGNAL makes a closed peer an
    // error return rather than a SIGPIPE that would end the test program. Stopping part-way still
    // returns true.
    std::size_t sent = 0;
    while (sent < bytes.size() && !stopping) {
        const ssize_t now = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0)
            return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

// Reads what the client sent for a moment, and answers each line setting it
// asks for with the value asked, as a willing server does. False once the
// client has gone.
bool AnswerSettings(int connection, const std::atomic<bool>& stopping)
{
    // Collects what the client sends for 200 ms without blocking: recv returning 0 means the
    // client closed, and a failed recv just sleeps 5 ms before the next try.
    std::vector<unsigned char> heard;
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until && !stopping) {
        unsigned char piece[512];
        const ssize_t got = ::recv(connection, piece, sizeof piece, MSG_DONTWAIT);
        if (got == 0)
            return false;
        if (got > 0)
            heard.insert(heard.end(), piece, piece + got);
        else
            std::this_thread::sleep_for(5ms);
    }
    std::vector<unsigned char> answers;
    // Picks each RFC 2217 request of subcommand 1 to 4 (baud rate, data size, parity and stop
    // size), copies it up to and including IAC SE, and adds 100 to the subcommand, the server's
    // form of the reply. A request IAC SB 44 1 ... IAC SE comes back as IAC SB 44 101 ... IAC SE
    // with the same value.
    for (std::size_t i = 0; i + 4 < heard.size(); ++i) {
        if (heard[i] != kIac || heard[i + 1] != kSb || heard[i + 2] != kComPort || heard[i + 3] < 1 || heard[i + 3] > 4)
            continue;
        std::size_t end = i + 4;
        while (end + 1 < heard.size() && !(heard[end] == kIac && heard[end + 1] == kSe))
            ++end;
        std::vector<unsigned char> answer(heard.begin() + static_cast<std::ptrdiff_t>(i), heard.begin() + static_cast<std::ptrdiff_t>(end + 2));
        answer[3] = static_cast<unsigned char>(answer[3] + 100);
        answers.insert(answers.end(), answer.begin(), answer.end());
    }
    return SendAll(connection, answers, stopping);
}

// Sends a piece again and again, every pause, until the client goes.
void Stream(int connection, const std::atomic<bool>& stopping, const std::vector<unsigned char>& piece,
            std::chrono::milliseconds pause = 0ms)
{
    // A backlog of megabytes, so that the client never finds the line empty.
    int large = 8 * 1024 * 1024;
    ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
    // Without a pause the piece is repeated into a batch of at least 256 KB, to keep the
    // connection full; with a pause a single piece is sent at a time.
    std::vector<unsigned char> many;
    while (many.size() < (pause.count() ? 1 : 256 * 1024))
        many.insert(many.end(), piece.begin(), piece.end());
    // Sends until the client is gone or the server stops; a pause of 0 ms sends again at once.
    while (SendAll(connection, many, stopping) && !stopping)
        std::this_thread::sleep_for(pause);
}

// A modem-state notification as a server sends it, 107 being the server's form of subcommand 7.
const std::vector<unsigned char> kModemState{kIac, kSb, kComPort, 107, 0xB0, kIac, kSe};
const std::vector<unsigned char> kNops{kIac, kNop};
// Plain data, 1 KB at a time.
const std::vector<unsigned char> kData(1024, 'x');

// What a hostile server does, when: before it answers the settings (the
// open must end within its bound, with its reason), or after (READBYTE must
// stay a moment's work).
struct Hostile {
    const char* name;
    bool answersFirst;
    LoopbackServer::Script script;
    // The reason that the open ends with, when the server never answers.
    int32_t reason;
};

void PrintTo(const Hostile& row, std::ostream* out) { *out << row.name; }

class HostileServerTest : public testing::TestWithParam<Hostile> {
protected:
    void SetUp() override
    {
        const Hostile& row = GetParam();
        // The script is wrapped so that a row that answers first gets the settings answered before
        // its stream, and stops there if the client left during the answers.
        server = std::make_unique<LoopbackServer>([row](int connection, const std::atomic<bool>& stopping) {
            if (row.answersFirst && !AnswerSettings(connection, stopping))
                return;
            row.script(connection, stopping);
        });
        ::setenv("RS232_COM3", server->address().c_str(), 1);
        testing::internal::CaptureStderr();
    }

    void TearDown() override
    {
        CLOSECOM(3);
        testing::internal::GetCapturedStderr();
        ::unsetenv("RS232_COM3");
    }

    std::unique_ptr<LoopbackServer> server;
};

TEST_P(HostileServerTest, EveryBoundOfTheLibraryHoldsWhateverTheServerSends)
{
    const Hostile& row = GetParam();
    const auto start = std::chrono::steady_clock::now();
    const int16_t opened = OPENCOM(3, 9600, 0, 8, 0, 100, 1);
    const auto took = std::chrono::steady_clock::now() - start;
    // A server that never answers must fail the open with the row's reason, in time; the time
    // taken is recorded in the test's output.
    if (!row.answersFirst) {
        EXPECT_EQ(opened, 0);
        char parts[256];
        EXPECT_EQ(COMREASON(3, RS232_LAST_REPORT, parts, sizeof parts), row.reason);
        // Its bound is 2 s for the answers, and a moment for the rest.
        EXPECT_LT(took, 2500ms) << "the open outlasted its bound";
        RecordProperty("open_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        return;
    }
    ASSERT_EQ(opened, 1);
    auto longest = std::chrono::steady_clock::duration::zero();
    // Once open, 200 READBYTE calls are timed and only the longest is checked.
    for (int i = 0; i < 200; ++i) {
        const auto before = std::chrono::steady_clock::now();
        READBYTE(3);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    // It takes in at most 64 KB a call: well under a window's tick.
    EXPECT_LT(longest, 100ms) << "READBYTE held the caller";
    RecordProperty("longest_readbyte_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, HostileServerTest,
    testing::Values(
        Hostile{"modemStateStreamBeforeTheAnswers", false,
                [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kModemState); }, RS232_SERVER_SILENT},
        Hostile{"nopFloodBeforeTheAnswers", false, [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kNops); },
                RS232_SERVER_SILENT},
        Hostile{"unfinishedSubnegotiationThenData", false,
                [](int c, const std::atomic<bool>& stop) {
                    // The subnegotiation is opened and never closed by IAC SE; data follows as if
                    // it were inside it.
                    if (SendAll(c, {kIac, kSb, kComPort, 107}, stop))
                        Stream(c, stop, kData);
                },
                RS232_SERVER_SILENT},
        Hostile{"dripBeforeTheAnswers", false, [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kNops, 10ms); },
                RS232_SERVER_SILENT},
        Hostile{"dataFloodBeforeTheAnswers", false, [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kData); },
                RS232_SERVER_FLOODS},
        Hostile{"refusesComPortControl", false,
                [](int c, const std::atomic<bool>& stop) {
                    // IAC DONT 44 refuses the Com Port Control option; the connection is then held
                    // open without another byte.
                    SendAll(c, {kIac, kDont, kComPort}, stop);
                    while (!stop)
                        std::this_thread::sleep_for(10ms);
                },
                RS232_SERVER_REFUSES_COM_PORT},
        Hostile{"modemStateStreamAfterTheOpen", true,
                [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kModemState); }, 0},
        Hostile{"nopFloodAfterTheOpen", true, [](int c, const std::atomic<bool>& stop) { Stream(c, stop, kNops); }, 0},
        Hostile{"unfinishedSubnegotiationAfterTheOpen", true,
                [](int c, const std::atomic<bool>& stop) {
                    if (SendAll(c, {kIac, kSb, kComPort, 107}, stop))
                        Stream(c, stop, kData);
                },
                0}),
    [](const testing::TestParamInfo<Hostile>& row) { return std::string(row.param.name); });

// A server that answers the settings and then never reads again.
void NeverReadsAgain(int connection, const std::atomic<bool>& stopping)
{
    // A small receive buffer lets the client's unread requests fill the connection sooner.
    int small = 4096;
    ::setsockopt(connection, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The settings are answered so the open succeeds; after that nothing is read while the server
    // runs.
    if (AnswerSettings(connection, stopping)) {
        while (!stopping)
            std::this_thread::sleep_for(10ms);
    }
}

// A silent server makes the open wait for answers; with a signal every 50 ms the open must still
// last at least 1900 ms and fail as silent, so no interrupted wait was taken for its end.
TEST(NetworkBounds, ASignalEvery50MillisecondsDoesNotCutTheOpensWaitShort)
{
    LoopbackServer server(LoopbackServer::Kind::Silent);
    ::setenv("RS232_COM3", server.address().c_str(), 1);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    {
        // The block ends the signals before the checks below.
        SignalTicks ticks(50ms);
        EXPECT_EQ(OPENCOM(3, 9600, 0, 8, 0, 100, 1), 0);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms) << "a signal was taken for the end of the wait";
    char parts[256];
    EXPECT_EQ(COMREASON(3, RS232_LAST_REPORT, parts, sizeof parts), RS232_SERVER_SILENT);
    testing::internal::GetCapturedStderr();
    ::unsetenv("RS232_COM3");
}

TEST(NetworkBounds, ControlRequestsToAServerThatNeverReadsAreBoundedReportedOnceAndCloseInTime)
{
    LoopbackServer server(NeverReadsAgain);
    ::setenv("RS232_COM3", server.address().c_str(), 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(OPENCOM(3, 9600, 0, 8, 0, 100, 1), 1);
    // Called with no buffer, COMREPORT gives a count of reports; a change in it marks the first
    // request not sent.
    const int32_t before = COMREPORT(3, nullptr, 0);
    long calls = 0;
    // The system's own buffers take some megabytes first; then at most a
    // kilobyte waits in the library, and the next request is refused.
    while (COMREPORT(3, nullptr, 0) == before && calls < 4'000'000) {
        DTR(3, calls % 2);
        ++calls;
    }
    char parts[256];
    EXPECT_EQ(COMREASON(3, RS232_LAST_REPORT, parts, sizeof parts), RS232_CONTROL_NOT_SENT);
    // A thousand more requests must add no report: the whole run counts as one.
    for (int i = 0; i < 1000; ++i)
        RTS(3, i % 2);
    EXPECT_EQ(COMREPORT(3, nullptr, 0), before + 1) << "a run of requests not sent is one report";
    const auto start = std::chrono::steady_clock::now();
    CLOSECOM(3);
    // Closing must not wait for the unsent requests beyond 600 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms) << "the close waited more than the send timeout";
    testing::internal::GetCapturedStderr();
    ::unsetenv("RS232_COM3");
}

} // namespace
