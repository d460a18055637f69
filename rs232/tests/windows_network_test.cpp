// SPDX-License-Identifier: MIT
// Network ports on Windows, through Winsock, against servers on 127.0.0.1
// in this test program: one that speaks Com Port Control (the protocol
// module's server) and sends back what it receives, one that closes once it
// has sent back a byte, one that never says a word, and a port where
// nothing listens.
#include "RS232.h"
#include "com_port_control.h"
#include "port_checks.h"
#include "socket.h"
#include "winsock_calls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Matches the 5 in the RS232_COM5 variable that UseAddress sets, so the library's port 5 reaches
// whichever server the test has just started; changing one without the other leaves the port
// pointed elsewhere.
constexpr int16_t kPort = 5;

// A server on a free port of 127.0.0.1 that serves one connection at a time
// as its kind says, until it is destroyed.
class WinsockServer {
public:
    enum class Kind { Echo, ClosesAfterAnEcho, Silent };

    // The address stays zeroed apart from family and host, so bind gets port 0 and the system
    // picks a free one, which getsockname then reads back into port_. The thread starts last, so
    // serve only ever sees a bound, listening socket.
    explicit WinsockServer(Kind kind) : kind_(kind)
    {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listening_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listening_, 1);
        int size = sizeof address;
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        serving_ = std::thread([this] { serve(); });
    }

    // stopping_ is set first so a converse loop ends within its next 100 ms timeout. Closing the
    // listening socket makes a blocked accept fail, so serve returns. Joining before that close
    // would wait forever in accept.
    ~WinsockServer()
    {
        stopping_ = true;
        ::closesocket(listening_);
        serving_.join();
        ::WSACleanup();
    }

    std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

private:
    // One connection at a time: a second client waits in the backlog of 1 until the one before it
    // is closed.
    void serve()
    {
        for (;;) {
            const SOCKET taken = ::accept(listening_, nullptr, nullptr);
            if (taken == INVALID_SOCKET)
                return;
            converse(taken);
            ::closesocket(taken);
        }
    }

    // A Silent server accepts and then holds the connection open without sending a byte, until
    // destruction. The others run Com Port Control through ComPortServer, flushing its outgoing
    // bytes before every receive.
    void converse(SOCKET connection)
    {
        if (kind_ == Kind::Silent) {
            while (!stopping_)
                std::this_thread::sleep_for(10ms);
            return;
        }
        ComPortServer conversation(9600, "winsock test", kClearToSend | kDataSetReady);
        // On Winsock SO_RCVTIMEO takes a DWORD of milliseconds. Without it recv would block, so
        // stopping_ would never be checked again and pending replies would not be flushed.
        DWORD wait = 100;
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
        while (!stopping_) {
            sendAll(connection, conversation);
            char piece[512];
            const int got = ::recv(connection, piece, sizeof piece, 0);
            // A recv of 0 means the peer closed. Any error other than the timeout also ends the
            // conversation, while a timeout just goes round again.
            if (got == 0 || (got < 0 && ::WSAGetLastError() != WSAETIMEDOUT))
                return;
            if (got < 0)
                continue;
            std::vector<unsigned char> data;
            // receive separates the data bytes from the protocol's own traffic. Only the data
            // bytes are echoed back, each through sendData so they are framed as data.
            conversation.receive(reinterpret_cast<unsigned char*>(piece), static_cast<std::size_t>(got), data);
            for (unsigned char byte : data)
                conversation.sendData(byte);
            // A data byte has arrived, so its echo is flushed now. The 200 ms pause lets it reach
            // the client before serve closes the socket.
            if (kind_ == Kind::ClosesAfterAnEcho && !data.empty()) {
                sendAll(connection, conversation);
                std::this_thread::sleep_for(200ms);
                return;
            }
        }
    }

    // The buffer is cleared after the send, so nothing queued is ever sent twice.
    static void sendAll(SOCKET connection, ComPortServer& conversation)
    {
        std::vector<unsigned char>& outgoing = conversation.outgoing();
        if (!outgoing.empty())
            ::send(connection, reinterpret_cast<const char*>(outgoing.data()), static_cast<int>(outgoing.size()), 0);
        outgoing.clear();
    }

    Kind kind_;
    SOCKET listening_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread serving_;
};

std::string LastReport(int16_t port)
{
    char text[512] = {};
    COMREPORT(port, text, sizeof text);
    return text;
}

// RS232_LAST_REPORT asks for the reason code behind the port's most recent report.
int32_t LastReason(int16_t port)
{
    char parts[256] = {};
    return COMREASON(port, RS232_LAST_REPORT, parts, sizeof parts);
}

void UseAddress(const std::string& address) { ::SetEnvironmentVariableA("RS232_COM5", address.c_str()); }

TEST(WindowsNetwork, OpensAndEveryByteValueCrossesBothWays)
{
    WinsockServer server(WinsockServer::Kind::Echo);
    UseAddress(server.address());
    ASSERT_EQ(OPENCOM(kPort, 2400, 2, 7, 0, 100, 1), 1) << LastReport(kPort);
    for (const unsigned char byte : EveryByte())
        SENDBYTE(kPort, byte);
    EXPECT_EQ(ReadBytes(kPort, 256), EveryByte());
    ExpectReadbyteNeverWaits(kPort);
    // The expected lines are exactly those the server was built with, so the modem status has to
    // cross the protocol unchanged.
    EXPECT_EQ(INPUTS(kPort), kClearToSend | kDataSetReady);
    CLOSECOM(kPort);
}

TEST(WindowsNetwork, AConnectionThatClosesIsReportedOnce)
{
    WinsockServer server(WinsockServer::Kind::ClosesAfterAnEcho);
    UseAddress(server.address());
    ASSERT_EQ(OPENCOM(kPort, 9600, 0, 8, 0, 100, 1), 1) << LastReport(kPort);
    // COMREPORT with no buffer only gives the count of reports made so far. It is kept as the
    // baseline for both the wait and the final check.
    const int32_t before = COMREPORT(kPort, nullptr, 0);
    SENDBYTE(kPort, 44);
    EXPECT_EQ(ReadBytes(kPort, 1), std::vector<unsigned char>{44});
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Reading keeps the library polling the socket, so the close gets noticed. The wait ends as
    // soon as the count moves, or after 5 s.
    while (COMREPORT(kPort, nullptr, 0) == before && std::chrono::steady_clock::now() < deadline) {
        READBYTE(kPort);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(LastReason(kPort), RS232_CONNECTION_CLOSED) << LastReport(kPort);
    // Ten reads and ten sends after the close must each fail quietly. The count may rise by
    // exactly one in all, not once per call.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(READBYTE(kPort), -1);
        SENDBYTE(kPort, 1);
    }
    EXPECT_EQ(COMREPORT(kPort, nullptr, 0), before + 1) << "reported once";
}

struct Unreachable {
    const char* name;
    bool listening;
    int32_t reason;
};

void PrintTo(const Unreachable& row, std::ostream* out) { *out << row.name; }

class WindowsUnreachable : public testing::TestWithParam<Unreachable> {};

TEST_P(WindowsUnreachable, FailsTheOpenWithinItsBoundAndSaysWhy)
{
    std::string address;
    if (GetParam().listening) {
        // The static server outlives this test: its port accepts but never answers, so the open
        // has to give up with RS232_SERVER_SILENT.
        static WinsockServer silent(WinsockServer::Kind::Silent);
        address = silent.address();
    } else {
        // This server is destroyed at the end of the block, so its port no longer has a listener
        // when OPENCOM tries it. That is the nothing-listening case.
        WinsockServer closed(WinsockServer::Kind::Silent);
        address = closed.address();
    }
    UseAddress(address);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OPENCOM(kPort, 9600, 0, 8, 0, 100, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the open was not bounded in time";
    EXPECT_EQ(LastReason(kPort), GetParam().reason) << LastReport(kPort);
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowsUnreachable,
                         testing::Values(Unreachable{"silent", true, RS232_SERVER_SILENT},
                                         Unreachable{"nothingListens", false, RS232_NOTHING_LISTENING}),
                         [](const testing::TestParamInfo<Unreachable>& row) { return std::string(row.param.name); });

// Winsock as a loopback connection never shows it: each call fails with
// the code given, and select is interrupted as often as asked.
class WinsockDouble : public WinsockCalls {
public:
    // It is installed on construction and removed on destruction. Each test declares it before the
    // socket, so it outlives every call the socket makes.
    WinsockDouble() { UseWinsockCalls(this); }
    ~WinsockDouble() override { UseWinsockCalls(nullptr); }

    // When fail is false a send takes every byte, and a receive returns 0, as a closed peer would.
    int send(SOCKET, const char*, int size) override { return fail ? SOCKET_ERROR : size; }
    int receive(SOCKET, char*, int, int) override { return fail ? SOCKET_ERROR : 0; }
    int select(fd_set*, fd_set*, fd_set*, const timeval* timeout) override
    {
        // Records the timeout in milliseconds: 500 ms arrives as tv_sec 0 and tv_usec 500000,
        // which gives 0 + 500 = 500.
        waits.push_back(timeout->tv_sec * 1000 + timeout->tv_usec / 1000);
        if (interruptions > 0) {
            --interruptions;
            // lastError reports this code, so the socket sees an interrupted call rather than a
            // real failure.
            code = WSAEINTR;
            return SOCKET_ERROR;
        }
        return 1;
    }
    int lastError() override { return code; }

    bool fail = false;
    int code = 0;
    int interruptions = 0;
    std::vector<long> waits;
};

struct WinsockFailure {
    const char* name;
    int code;
    // What sendSome and receiveSome give: 0 for nothing now, -1 for gone.
    long result;
};

void PrintTo(const WinsockFailure& row, std::ostream* out) { *out << row.name; }

class WinsockFailures : public testing::TestWithParam<WinsockFailure> {};

TEST_P(WinsockFailures, AreNothingNowOrAConnectionGone)
{
    WinsockDouble winsock;
    winsock.fail = true;
    winsock.code = GetParam().code;
    // The double never looks at the handle, so an invalid one is enough here.
    const std::unique_ptr<Socket> socket = ConnectedSocket(INVALID_SOCKET);
    const unsigned char byte = 44;
    EXPECT_EQ(socket->sendSome(&byte, 1), GetParam().result) << "a send";
    unsigned char piece[16];
    EXPECT_EQ(socket->receiveSome(piece, sizeof piece), GetParam().result) << "a receive";
}

INSTANTIATE_TEST_SUITE_P(Codes, WinsockFailures,
                         testing::Values(WinsockFailure{"wouldBlock", WSAEWOULDBLOCK, 0},
                                         WinsockFailure{"interrupted", WSAEINTR, 0},
                                         WinsockFailure{"reset", WSAECONNRESET, -1},
                                         WinsockFailure{"aborted", WSAECONNABORTED, -1}),
                         [](const testing::TestParamInfo<WinsockFailure>& row) { return std::string(row.param.name); });

TEST(WinsockCalls, AReceiveOfNothingAtAllIsAClosedConnection)
{
    WinsockDouble winsock;
    const std::unique_ptr<Socket> socket = ConnectedSocket(INVALID_SOCKET);
    unsigned char piece[16];
    // With fail left false, receive returns 0, and a socket must read that as the connection being
    // gone.
    EXPECT_EQ(socket->receiveSome(piece, sizeof piece), -1);
}

// An interrupted wait is asked again with the time that is left, and ends
// only when select says so.
TEST(WinsockCalls, AnInterruptedWaitIsAskedAgainWithTheTimeLeft)
{
    WinsockDouble winsock;
    winsock.interruptions = 3;
    const std::unique_ptr<Socket> socket = ConnectedSocket(INVALID_SOCKET);
    EXPECT_TRUE(socket->wait(true, 500ms));
    // Three interruptions and then a success make four select calls. The first carries the full
    // 500 ms and none of the later ones asks for more than the one before it.
    ASSERT_EQ(winsock.waits.size(), 4u);
    EXPECT_EQ(winsock.waits.front(), 500);
    for (std::size_t i = 1; i < winsock.waits.size(); ++i)
        EXPECT_LE(winsock.waits[i], winsock.waits[i - 1]);
}

// The system's own Winsock, with the options a connection sets recorded.
class RecordingWinsock : public WinsockCalls {
public:
    RecordingWinsock() { UseWinsockCalls(this); }
    ~RecordingWinsock() override { UseWinsockCalls(nullptr); }

    int setOption(SOCKET socket, int level, int name, const char* value, int size) override
    {
        if (level == IPPROTO_TCP && name == TCP_NODELAY && size == sizeof(BOOL))
            noDelay = *reinterpret_cast<const BOOL*>(value);
        // The call is still passed on, so the real connection gets the option while this records
        // it.
        return WinsockCalls::setOption(socket, level, name, value, size);
    }

    BOOL noDelay = FALSE;
};

// A byte goes out at once, not held back to be joined with the next
// (Nagle's algorithm off): the PICAXE answers each byte.
TEST(WinsockCalls, AConnectionSendsEachByteAtOnce)
{
    // A Silent server is enough here: the option is set while connecting, and nothing needs to be
    // exchanged.
    WinsockServer server(WinsockServer::Kind::Silent);
    RecordingWinsock winsock;
    const std::string address = server.address();
    // The port number is taken from the text after the last colon of the server's address.
    const auto connected = Connect("127.0.0.1", static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1))),
                                   2s);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Socket>>(connected));
    EXPECT_EQ(winsock.noDelay, TRUE) << "TCP_NODELAY";
}

} // namespace
