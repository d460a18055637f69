// SPDX-License-Identifier: MIT
// The telnet and Com Port Control conversation, byte for byte: the client
// against a scripted server and the server against a scripted client, what
// goes on the wire, what the other side's words do, and what comes out as
// data.
#include "com_port_control.h"
#include "mismatches.h"
#include "network_address.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<unsigned char>;

// These are telnet's byte values, so the expected streams below read as the protocol's commands.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, NOP = 241, SE = 240;
constexpr unsigned char BINARY = 0, ECHO_ = 1, SGA = 3, COM = 44;

// The queue is copied and then cleared, so each call returns only what was queued since the last
// one.
Bytes Taken(TelnetConversation& side)
{
    Bytes sent = side.outgoing();
    side.outgoing().clear();
    return sent;
}

// Returns only the data that receive produced from the stream; commands and subnegotiations are
// consumed.
Bytes Received(TelnetConversation& side, const Bytes& stream)
{
    Bytes data;
    side.receive(stream.data(), stream.size(), data);
    return data;
}

TEST(ComPortClient, OpensWithComPortOptionBinaryBothWaysAndASignatureRequest)
{
    ComPortClient client;
    // The opening is 15 bytes: three 3-byte requests, then a 6-byte subnegotiation of COM with
    // command 0 and no value.
    EXPECT_EQ(Taken(client), (Bytes{IAC, WILL, COM, IAC, WILL, BINARY, IAC, DO, BINARY, IAC, SB, COM, 0, IAC, SE}));
}

struct Asked {
    const char* name;
    LineSettings settings;
    Bytes wire;
};

void PrintTo(const Asked& asked, std::ostream* out) { *out << asked.name; }

class SettingsOnTheWire : public testing::TestWithParam<Asked> {};

TEST_P(SettingsOnTheWire, AreTheFourSubnegotiationsWithEveryFFDoubled)
{
    ComPortClient client;
    // The opening is taken off first, so only the settings are compared.
    Taken(client);
    client.askSettings(GetParam().settings);
    EXPECT_EQ(Taken(client), GetParam().wire);
}

// Commands 1 to 4 set rate, data size, parity and stop size. The rate is four bytes, most
// significant first, with any 0xFF doubled by the caller.
Bytes Wire(Bytes rate, unsigned char size, unsigned char parity, unsigned char stop)
{
    Bytes wire{IAC, SB, COM, 1};
    wire.insert(wire.end(), rate.begin(), rate.end());
    wire.insert(wire.end(), {IAC, SE, IAC, SB, COM, 2, size, IAC, SE, IAC, SB, COM, 3, parity, IAC, SE,
                             IAC, SB, COM, 4, stop, IAC, SE});
    return wire;
}

// 9600 is 0x2580, so 0,0,0x25,0x80. 511 is 0x1FF, so its 0xFF is doubled, and 65535 is 0xFFFF,
// which doubles twice. 300 is 0x12C and 115200 is 0x1C200. Parity on the wire is None 1, Odd 2,
// Even 3, Mark 4, Space 5, and stop sizes are One 1, Two 2, one and a half 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsOnTheWire,
    testing::Values(Asked{"rate9600none8one", {9600, Parity::None, 8, StopBits::One}, Wire({0, 0, 0x25, 0x80}, 8, 1, 1)},
                    Asked{"rate511HasAnFF", {511, Parity::Even, 7, StopBits::Two}, Wire({0, 0, 1, IAC, IAC}, 7, 3, 2)},
                    Asked{"rate65535HasTwo", {65535, Parity::Odd, 8, StopBits::One}, Wire({0, 0, IAC, IAC, IAC, IAC}, 8, 2, 1)},
                    Asked{"markFiveOneAndAHalf", {300, Parity::Mark, 5, StopBits::OneAndAHalf}, Wire({0, 0, 1, 0x2C}, 5, 4, 3)},
                    Asked{"space6", {115200, Parity::Space, 6, StopBits::One}, Wire({0, 1, 0xC2, 0}, 6, 5, 1)}),
    [](const testing::TestParamInfo<Asked>& info) { return info.param.name; });

// The server's answers to 2400 baud, 8 data bits, no parity, one stop bit.
Bytes Answers(Bytes rate, unsigned char size = 8, unsigned char parity = 1, unsigned char stop = 1)
{
    // A server answers with the request's command plus 100, so 1 to 4 come back as 101 to 104.
    Bytes wire{IAC, SB, COM, 101};
    wire.insert(wire.end(), rate.begin(), rate.end());
    wire.insert(wire.end(), {IAC, SE, IAC, SB, COM, 102, size, IAC, SE, IAC, SB, COM, 103, parity, IAC, SE,
                             IAC, SB, COM, 104, stop, IAC, SE});
    return wire;
}

class ServerAnswers : public testing::TestWithParam<Mismatch> {};

// The server's answers in the protocol's numbers: parity from 1, stop sizes
// 1 one, 2 two, 3 one and a half.
TEST_P(ServerAnswers, OpenOnlyWhenTheyAreWhatWasAsked)
{
    const Mismatch& row = GetParam();
    // Indexed by the StopBits value: the first gives wire size 1, the second 3 and the third 2.
    static constexpr unsigned char kStopSizes[] = {1, 3, 2};
    const std::vector<unsigned char> rate = BaudRateValue(static_cast<std::uint32_t>(row.held.baudRate));
    ComPortClient client;
    client.askSettings(row.asked);
    // Parity is numbered from 1 on the wire, so the enum value is shifted by one.
    const Bytes data = Received(client, Answers(Bytes(rate.begin(), rate.end()), static_cast<unsigned char>(row.held.dataBits),
                                                static_cast<unsigned char>(row.held.parity + 1),
                                                kStopSizes[row.held.stopBits]));
    // The server's answers are subnegotiations and must give no data.
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(client.settingsAnswered());
    ExpectSaidAsTheRow(client.settingsRefusal(row.asked), row);
}

INSTANTIATE_TEST_SUITE_P(Rows, ServerAnswers, testing::ValuesIn(Mismatches()),
                         [](const testing::TestParamInfo<Mismatch>& row) { return std::string(row.param.name); });

TEST(ComPortClient, AnAnswerIsAwaitedUntilAllFourCame)
{
    ComPortClient client;
    client.askSettings({2400, Parity::None, 8, StopBits::One});
    Bytes answers = Answers({0, 0, 0x09, 0x60});
    // The last 7 bytes are the whole stop-size answer, IAC SB COM 104 stop IAC SE, so only three
    // of the four answers arrive.
    answers.resize(answers.size() - 7);
    Received(client, answers);
    EXPECT_FALSE(client.settingsAnswered());
}

struct Stream {
    const char* name;
    Bytes received;
    Bytes data;
    int modemLines;
};

void PrintTo(const Stream& stream, std::ostream* out) { *out << stream.name; }

class ReceivedStreams : public testing::TestWithParam<Stream> {};

// Each stream is given whole, and again a byte at a time, as TCP may cut it.
TEST_P(ReceivedStreams, GiveTheirDataEachByteOnce)
{
    const Stream& stream = GetParam();
    ComPortClient whole;
    EXPECT_EQ(Received(whole, stream.received), stream.data);
    EXPECT_EQ(whole.modemLines(), stream.modemLines);
    ComPortClient pieces;
    Bytes data;
    // Each byte is given alone, so every state of the parser has to keep its place between calls.
    for (const unsigned char byte : stream.received)
        pieces.receive(&byte, 1, data);
    EXPECT_EQ(data, stream.data);
}

// In modemStateAmongData the 0xB1 sent is expected to read back as 0xB0. In
// FFInsideASubnegotiation the doubled FF gives the value 0xFF, expected back as 0xF0. IAC WILL
// inside an unfinished subnegotiation ends it before any value is taken, so modemLines stays 0.
// IAC 200 is below SB, so it is dropped like a NOP.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReceivedStreams,
    testing::Values(
        Stream{"plain", {'4', '4', 13, 0}, {'4', '4', 13, 0}, 0},
        Stream{"doubledFF", {1, IAC, IAC, 2, IAC, IAC, IAC, IAC}, {1, IAC, 2, IAC, IAC}, 0},
        Stream{"modemStateAmongData", {'a', IAC, SB, COM, 107, 0xB1, IAC, SE, 'b'}, {'a', 'b'}, 0xB0},
        Stream{"nop", {'a', IAC, NOP, 'b'}, {'a', 'b'}, 0},
        Stream{"negotiationAmongData", {'a', IAC, DO, COM, IAC, WILL, SGA, 'b'}, {'a', 'b'}, 0},
        Stream{"FFInsideASubnegotiation", {IAC, SB, COM, 107, IAC, IAC, IAC, SE, 'x'}, {'x'}, 0xF0},
        Stream{"commandEndsAnUnfinishedSubnegotiation", {IAC, SB, COM, 107, IAC, WILL, SGA, 'x'}, {'x'}, 0},
        Stream{"strayIACs", {IAC, SE, 'a', IAC, 200, 'b'}, {'a', 'b'}, 0},
        Stream{"otherOptionsSubnegotiation", {IAC, SB, 24, 1, 'x', IAC, SE, 'y'}, {'y'}, 0}),
    [](const testing::TestParamInfo<Stream>& info) { return info.param.name; });

struct Negotiation {
    const char* name;
    Bytes received;
    Bytes answered;
};

void PrintTo(const Negotiation& negotiation, std::ostream* out) { *out << negotiation.name; }

class Negotiations : public testing::TestWithParam<Negotiation> {};

TEST_P(Negotiations, AnswerOnlyWhereAnOptionChanges)
{
    ComPortClient client;
    Taken(client);
    Received(client, GetParam().received);
    // Only what the received negotiation caused is compared, since the opening was taken off
    // before.
    EXPECT_EQ(Taken(client), GetParam().answered);
}

// In the first row, WILL SGA and DO SGA are refused because the client does not want SGA. WILL
// ECHO is refused and DONT ECHO finds ECHO already off. DO BINARY, WILL BINARY and DO COM each
// answer one of the client's own requests, which moves it from WantYes to Yes without a reply. In
// the dropped row, WONT BINARY after agreement gets DONT and the next WILL is agreed again with
// DO.
INSTANTIATE_TEST_SUITE_P(
    Rows, Negotiations,
    testing::Values(
        Negotiation{"ser2netsGreeting",
                    {IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, ECHO_, IAC, DONT, ECHO_, IAC, DO, BINARY, IAC, WILL, BINARY,
                     IAC, DO, COM},
                    {IAC, DONT, SGA, IAC, WONT, SGA, IAC, DONT, ECHO_}},
        // RFC 1143: a refused option offered again is refused again, one
        // answer to each offer, never more.
        Negotiation{"otherOptionsRefusedEachTimeOffered",
                    {IAC, DO, 24, IAC, DO, 24, IAC, WILL, 24, IAC, WILL, 24},
                    {IAC, WONT, 24, IAC, WONT, 24, IAC, DONT, 24, IAC, DONT, 24}},
        Negotiation{"agreedOptionsNeverAnsweredAgain",
                    {IAC, DO, COM, IAC, DO, COM, IAC, WILL, BINARY, IAC, WILL, BINARY, IAC, DO, BINARY, IAC, DO, BINARY},
                    {}},
        Negotiation{"droppedAndOfferedAgainIsAgreedAgain",
                    {IAC, WILL, BINARY, IAC, WONT, BINARY, IAC, WILL, BINARY, IAC, WONT, BINARY},
                    {IAC, DONT, BINARY, IAC, DO, BINARY, IAC, DONT, BINARY}},
        Negotiation{"refusalsOfWhatWasAskedAreNotAnswered", {IAC, DONT, COM, IAC, WONT, BINARY, IAC, DONT, BINARY}, {}},
        Negotiation{"serverOffersComPortOption", {IAC, WILL, COM}, {IAC, DONT, COM}}),
    [](const testing::TestParamInfo<Negotiation>& info) { return info.param.name; });

// Two sides that follow RFC 1143 agree and fall silent: no answer calls for
// another without end.
TEST(ComPortConversation, AClientAndAServerAgreeAndFallSilent)
{
    ComPortClient client;
    ComPortServer server(9600, "picaxe-board", kClearToSend);
    int rounds = 0;
    // The loop stops once both queues are empty, or after 10 rounds if the two sides kept
    // answering each other.
    for (; rounds < 10 && (!client.outgoing().empty() || !server.outgoing().empty()); ++rounds) {
        const Bytes toServer = Taken(client);
        const Bytes toClient = Taken(server);
        EXPECT_TRUE(Received(server, toServer).empty());
        EXPECT_TRUE(Received(client, toClient).empty());
    }
    // The opening, then the answers to it, then at most one more exchange: more than three rounds
    // would mean an answer is calling for another.
    EXPECT_LT(rounds, 4);
    EXPECT_FALSE(client.comPortRefused());
    EXPECT_EQ(client.signature(), "picaxe-board");
    EXPECT_EQ(client.modemLines(), kClearToSend);
}

TEST(ComPortServer, OpensWithComPortOptionBinaryBothWaysAndTheModemLines)
{
    // The three modem lines given to the server go out in its opening as command 107 with the
    // value 0xB0.
    ComPortServer server(9600, "picaxe-board", kClearToSend | kDataSetReady | kCarrierDetect);
    EXPECT_EQ(Taken(server),
              (Bytes{IAC, WILL, BINARY, IAC, DO, COM, IAC, DO, BINARY, IAC, SB, COM, 107, 0xB0, IAC, SE}));
}

struct Request {
    const char* name;
    Bytes asked;
    Bytes answered;
};

void PrintTo(const Request& request, std::ostream* out) { *out << request.name; }

class ServerRequests : public testing::TestWithParam<Request> {};

// A server at 9600 8N1: each request answered with the value in use after it.
TEST_P(ServerRequests, AreEachAnsweredWithTheValueInUse)
{
    // The server starts at 9600 baud with 8N1, so any request it cannot take is answered with
    // these values.
    ComPortServer server(9600, "picaxe-board", 0);
    Taken(server);
    Bytes stream{IAC, SB, COM};
    stream.insert(stream.end(), GetParam().asked.begin(), GetParam().asked.end());
    stream.insert(stream.end(), {IAC, SE});
    EXPECT_TRUE(Received(server, stream).empty());
    Bytes answer{IAC, SB, COM};
    answer.insert(answer.end(), GetParam().answered.begin(), GetParam().answered.end());
    answer.insert(answer.end(), {IAC, SE});
    EXPECT_EQ(Taken(server), GetParam().answered.empty() ? Bytes{} : answer);
}

// Values that only ask (rate 0, parity 0, control 0, 7, 10 and 4) are answered with the value in
// use: 9600, none, 1, 8, 11 and 6. Values it cannot take fall back: 9 data bits to 8, stop size 9
// to 1. A rate of 0x4C4B41 leaves 9600 in place. 101 is an answer's number, not a request, so it
// gets no reply.
INSTANTIATE_TEST_SUITE_P(
    Rows, ServerRequests,
    testing::Values(Request{"signature", {0}, {100, 'p', 'i', 'c', 'a', 'x', 'e', '-', 'b', 'o', 'a', 'r', 'd'}},
                    Request{"baudRate2400", {1, 0, 0, 0x09, 0x60}, {101, 0, 0, 0x09, 0x60}},
                    Request{"baudRateAsked", {1, 0, 0, 0, 0}, {101, 0, 0, 0x25, 0x80}},
                    Request{"baudRateNoUartHas", {1, 0, 0x4C, 0x4B, 0x41}, {101, 0, 0, 0x25, 0x80}},
                    Request{"baudRateWithAnFF", {1, 0, 0, 1, IAC, IAC}, {101, 0, 0, 1, IAC, IAC}},
                    Request{"sevenDataBits", {2, 7}, {102, 7}},
                    Request{"nineDataBits", {2, 9}, {102, 8}},
                    Request{"evenParity", {3, 3}, {103, 3}},
                    Request{"parityAsked", {3, 0}, {103, 1}},
                    Request{"oneAndAHalfStopBits", {4, 3}, {104, 3}},
                    Request{"stopSizeNoUartHas", {4, 9}, {104, 1}},
                    Request{"noFlowControl", {5, 1}, {105, 1}},
                    Request{"flowControlAsked", {5, 0}, {105, 1}},
                    Request{"dtrOff", {5, 9}, {105, 9}},
                    Request{"dtrAsked", {5, 7}, {105, 8}},
                    Request{"rtsAsked", {5, 10}, {105, 11}},
                    Request{"breakOn", {5, 5}, {105, 5}},
                    Request{"breakAsked", {5, 4}, {105, 6}},
                    Request{"lineStateMask", {10, 0}, {110, 0}},
                    Request{"modemStateMask", {11, 0xFF, 0xFF}, {111, 0xFF, 0xFF}},
                    Request{"purgeBoth", {12, 3}, {112, 3}},
                    Request{"anAnswerIsNoRequest", {101, 0, 0, 0x09, 0x60}, {}}),
    [](const testing::TestParamInfo<Request>& row) { return std::string(row.param.name); });

TEST(ComPortServer, TakesTheFrameAskedAndTheRate)
{
    ComPortServer server(9600, "picaxe-board", 0);
    ComPortClient client;
    client.askSettings({1200, Parity::Even, 7, StopBits::Two});
    const Bytes asked = Taken(client);
    Received(server, asked);
    EXPECT_EQ(server.baud(), 1200u);
    EXPECT_EQ(server.frame(), (Frame{7, Parity::Even, StopBits::Two}));
    // The server's answers carry the new settings, so the client finds them equal to what it asked
    // and settingsRefusal returns nothing.
    Received(client, Taken(server));
    ASSERT_TRUE(client.settingsAnswered());
    EXPECT_FALSE(client.settingsRefusal({1200, Parity::Even, 7, StopBits::Two}));
}

TEST(ComPortClient, AServerThatRefusesComPortOptionIsNoComPortServer)
{
    ComPortClient client;
    EXPECT_FALSE(client.comPortRefused());
    // DONT COM answers the client's own WILL COM, so the option is marked refused without any
    // reply.
    Received(client, {IAC, DONT, COM});
    EXPECT_TRUE(client.comPortRefused());
}

TEST(ComPortClient, TheSignatureIsKeptPrintableAndShort)
{
    ComPortClient client;
    Bytes stream{IAC, SB, COM, 100};
    const std::string words = "ser2net 4.3.11\r\n";
    stream.insert(stream.end(), words.begin(), words.end());
    stream.insert(stream.end(), {IAC, SE});
    Received(client, stream);
    // The trailing CR LF is expected to be dropped from the signature.
    EXPECT_EQ(client.signature(), "ser2net 4.3.11");
}

TEST(ComPortClient, DataAndControlsGoOutAsTheProtocolWants)
{
    ComPortClient client;
    Taken(client);
    client.sendData(44);
    client.sendData(IAC);
    client.setControl(Control::DtrOff);
    // 44 goes out as one byte, 0xFF is doubled, and DtrOff is command 5 with the value 9.
    EXPECT_EQ(Taken(client), (Bytes{44, IAC, IAC, IAC, SB, COM, 5, 9, IAC, SE}));
}

// Random data, its FF doubled, among random well-formed telnet commands and
// subnegotiations, cut into random pieces: the data comes out whole.
TEST(ComPortClientFuzz, DataAmongRandomTelnetComesOutWholeAndNothingGrowsWithoutBound)
{
    // A fixed seed makes every run build the same streams, so a failing round can be found again.
    std::mt19937 random(2217);
    for (int round = 0; round < 200; ++round) {
        Bytes data;
        Bytes stream;
        for (int i = 0; i < 400; ++i) {
            // Six kinds in ten are data bytes, two are negotiations, one is a two-byte command and
            // one is a subnegotiation.
            const unsigned kind = random() % 10;
            if (kind < 6) {
                const auto byte = static_cast<unsigned char>(random() % 256);
                data.push_back(byte);
                stream.push_back(byte);
                if (byte == IAC)
                    stream.push_back(IAC);
            } else if (kind < 8) {
                // WILL plus 0 to 3 covers WILL, WONT, DO and DONT, on any of the 256 options.
                stream.insert(stream.end(), {IAC, static_cast<unsigned char>(WILL + random() % 4), static_cast<unsigned char>(random() % 256)});
            } else if (kind < 9) {
                // NOP plus 0 to 8 gives 241 to 249, the commands below SB that take no option
                // byte.
                stream.insert(stream.end(), {IAC, static_cast<unsigned char>(NOP + random() % 9)});
            } else {
                stream.insert(stream.end(), {IAC, SB});
                // Lengths run up to 599, past kLongestSubnegotiation of 256, so long
                // subnegotiations go through the skipping states.
                const unsigned length = random() % 600;
                for (unsigned j = 0; j < length; ++j) {
                    const auto byte = static_cast<unsigned char>(random() % 256);
                    stream.push_back(byte);
                    if (byte == IAC)
                        stream.push_back(IAC);
                }
                stream.insert(stream.end(), {IAC, SE});
            }
        }
        ComPortClient client;
        Bytes got;
        for (std::size_t at = 0; at < stream.size();) {
            // Pieces of 1 to 64 bytes, with the last one cut to what is left, so commands, doubled
            // FFs and subnegotiations get split at random places.
            const std::size_t piece = std::min<std::size_t>(1 + random() % 64, stream.size() - at);
            client.receive(stream.data() + at, piece, got);
            at += piece;
        }
        ASSERT_EQ(got, data) << "round " << round;
        // Each option is answered at most twice a side: a refusal, or an
        // agreement and its end.
        EXPECT_LE(client.outgoing().size(), 15u + 256u * 4u * 3u);
    }
}

// Any bytes at all: nothing crashes and the answers stay bounded.
TEST(ComPortClientFuzz, GarbageNeitherCrashesNorGrowsTheAnswers)
{
    std::mt19937 random(44);
    ComPortClient client;
    Bytes data;
    for (int round = 0; round < 2000; ++round) {
        Bytes garbage(1 + random() % 512);
        for (unsigned char& byte : garbage)
            byte = static_cast<unsigned char>(random() % 4 == 0 ? 240 + random() % 16 : random() % 256);
        client.receive(garbage.data(), garbage.size(), data);
    }
    // The bound is the 15-byte opening plus 3 bytes for each of the 4 verbs on each of 256
    // options.
    EXPECT_LE(client.outgoing().size(), 15u + 256u * 4u * 3u);
    // However much arrives as signature, the signature kept stays at most 80 characters.
    EXPECT_LE(client.signature().size(), 80u);
}

TEST(NetworkAddress, IsReadFromTheDeviceName)
{
    const auto v4 = ParseNetworkAddress("rfc2217://127.0.0.1:7001");
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->host, "127.0.0.1");
    EXPECT_EQ(v4->port, 7001);
    // An IPv6 host is written in brackets, and the brackets are not part of the host that is
    // returned.
    const auto v6 = ParseNetworkAddress("RFC2217://[::1]:65535");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(ParseNetworkAddress("rfc2217://raspberrypi.local:7001")->host, "raspberrypi.local");
    // These fail for a missing port, an empty host, port 0, a port above 65535, a port that is not
    // all digits, IPv6 without brackets, a space in the host, a missing colon after the bracket,
    // and a name that is not a network address.
    for (const char* bad : {"rfc2217://host", "rfc2217://:7001", "rfc2217://host:0", "rfc2217://host:65536",
                            "rfc2217://host:70x1", "rfc2217://::1:7001", "rfc2217://a b:1", "rfc2217://[::1]7001",
                            "/dev/ttyUSB0"})
        EXPECT_FALSE(ParseNetworkAddress(bad)) << bad;
    // A name can count as a network address even though it fails parsing, so this check does not
    // require a valid host and port.
    EXPECT_TRUE(IsNetworkAddress("rfc2217://host"));
    EXPECT_FALSE(IsNetworkAddress("COM3"));
}

} // namespace
