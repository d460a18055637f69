// SPDX-License-Identifier: MIT
#include "terminal_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

// Compares all seven fields in order, which EXPECT_EQ needs on optional arguments; a field that is
// not listed here goes unchecked.
bool operator==(const OpenArguments& a, const OpenArguments& b)
{
    return std::tie(a.port, a.baudRate, a.parity, a.dataBits, a.stopBits, a.sendTimeout, a.bufferSize)
        == std::tie(b.port, b.baudRate, b.parity, b.dataBits, b.stopBits, b.sendTimeout, b.bufferSize);
}

// Prints the fields in the order of an OPENCOM call so that a failure reads as the call that would
// be made.
void PrintTo(const OpenArguments& a, std::ostream* out)
{
    *out << "OPENCOM(" << a.port << ", " << a.baudRate << ", " << a.parity << ", " << a.dataBits << ", "
         << a.stopBits << ", " << a.sendTimeout << ", " << a.bufferSize << ")";
}

namespace {

// The lists as the window opens.
const std::array<std::u16string, 6> kStartTexts = {u"1 COM1", u"1200", u"0 no parity", u"8 bits ", u"0 stop1",
                                                   u"1 buffer"};

// list is the index, 0 to 5, of the one text a case replaces; an empty call means no OPENCOM is
// made.
struct Opening {
    const char* name;
    std::size_t list;
    std::u16string text;
    std::optional<OpenArguments> call;
};

// Prints only the name, which keeps the case names short and readable.
void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class OpenArgumentsTest : public testing::TestWithParam<Opening> {};

TEST_P(OpenArgumentsTest, ReadsTheListsIntoOneCall)
{
    // Each case starts from the texts the window opens with and replaces one of them, so its
    // expected call is Start() with one field changed.
    std::array<std::u16string, 6> texts = kStartTexts;
    texts[GetParam().list] = GetParam().text;
    EXPECT_EQ(OpenArgumentsFromTexts({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}),
              GetParam().call);
}

// The arguments the start texts give; the send timeout of 100 comes from none of the six texts.
OpenArguments Start() { return {1, 1200, 0, 8, 0, 100, 1}; }

// Sets one field through a member pointer, casting the value to that field's type so one literal
// serves fields of any width.
template <typename Field, typename Value>
OpenArguments StartWith(Field OpenArguments::*field, Value value)
{
    OpenArguments arguments = Start();
    arguments.*field = static_cast<Field>(value);
    return arguments;
}

const std::optional<OpenArguments> kNoCall;

INSTANTIATE_TEST_SUITE_P(
    Lists, OpenArgumentsTest,
    testing::Values(Opening{"start", 0, u"1 COM1", Start()},
                    Opening{"port4", 0, u"4 COM4", StartWith(&OpenArguments::port, 4)},
                    Opening{"port9And7", 0, u"9 COM9", StartWith(&OpenArguments::port, 1)},
                    Opening{"port8IsNone", 0, u"8", kNoCall}, Opening{"portEmpty", 0, u"", kNoCall},
                    Opening{"portNoNumber", 0, u"COM3", kNoCall},
                    Opening{"portMinus1", 0, u"-1", StartWith(&OpenArguments::port, 7)},
                    Opening{"portFraction", 0, u"2.9", StartWith(&OpenArguments::port, 2)},
                    Opening{"portMinusHalf", 0, u"-0.5", StartWith(&OpenArguments::port, 7)},
                    Opening{"portBeyond32Bits", 0, u"1E10", kNoCall},
                    Opening{"portBeyondDouble", 0, u"1E400", kNoCall},
                    Opening{"baud115200", 1, u"115200", StartWith(&OpenArguments::baudRate, 115200)},
                    Opening{"baudFractionDropped", 1, u"1200.7", StartWith(&OpenArguments::baudRate, 1200)},
                    Opening{"baudBeyond32Bits", 1, u"3000000000", kNoCall},
                    Opening{"parityEven", 2, u"2 even", StartWith(&OpenArguments::parity, 2)},
                    Opening{"dataBits5", 3, u"5 bits", StartWith(&OpenArguments::dataBits, 5)},
                    Opening{"stopOneAndHalf", 4, u"1 stop1.5", StartWith(&OpenArguments::stopBits, 1)},
                    Opening{"buffer10000", 5, u"10000 buf", StartWith(&OpenArguments::bufferSize, 10000)},
                    Opening{"buffer100000", 5, u"100000", kNoCall},
                    Opening{"bufferNegativeFits", 5, u"-32768", StartWith(&OpenArguments::bufferSize, -32768)}));

TEST(OpenArguments, PortZeroWithAnOversizedBufferMakesNoCall)
{
    // Both the port and the buffer refuse here, and either refusal alone means no call.
    EXPECT_EQ(OpenArgumentsFromTexts({u"0", u"1200", u"0", u"8", u"0", u"100000"}), kNoCall);
}

struct Sending {
    std::u16string text;
    std::optional<std::uint8_t> byte;
};

void PrintTo(const Sending& sending, std::ostream* out)
{
    // CR and LF are written as words so a case's line ends show in its name.
    for (const char16_t c : sending.text)
        *out << (c == u'\r' ? std::string("CR ") : c == u'\n' ? std::string("LF ") : std::string(1, char(c)));
}

class ByteToSendTest : public testing::TestWithParam<Sending> {};

// Only the last five characters are read, then rounded half to even and anded with 255:
// "5\r\n1234\r\n" sends 234, "-123\r\n" loses its sign to the cut and sends 123, "300\r\n" sends
// 44, and "3.5\r\n" sends 4. When a CR falls inside the five characters, "1\r\n7\r\n" reads as 0.
TEST_P(ByteToSendTest, SendsTheLowBitsOfTheLastFiveCharacters)
{
    EXPECT_EQ(ByteToSend(GetParam().text), GetParam().byte);
}

const std::optional<std::uint8_t> kNothing;

INSTANTIATE_TEST_SUITE_P(
    LinesEnded, ByteToSendTest,
    testing::Values(Sending{u"7\r\n", 7}, Sending{u"12\r\n", 12}, Sending{u"1\r\n7\r\n", 0},
                    Sending{u"1\r\n17\r\n", 17}, Sending{u"123\r\n", 123}, Sending{u"5\r\n1234\r\n", 234},
                    Sending{u"1000\r\n", 0}, Sending{u"300\r\n", 44}, Sending{u"1\r\n-5\r\n", 251},
                    Sending{u"-123\r\n", 123}, Sending{u"2.5\r\n", 2}, Sending{u"3.5\r\n", 4},
                    Sending{u"12\r\n\r\n", 2}, Sending{u"\r\n", 0}, Sending{u"5\r\n\r\n", 5},
                    Sending{u"ab\r\n", 0}, Sending{u" 7\r\n", 7}, Sending{u" 12\r\n", 12},
                    Sending{u" 123\r\n", 123}));

// Nothing is sent unless the text ends in CR LF, nor when the number is beyond int32 (9E9).
INSTANTIATE_TEST_SUITE_P(
    NothingSent, ByteToSendTest,
    testing::Values(Sending{u"", kNothing}, Sending{u" ", kNothing}, Sending{u"12", kNothing},
                    Sending{u"12\r\n3", kNothing}, Sending{u"9E9\r\n", kNothing}));

} // namespace

namespace {

struct Received {
    std::int16_t value;
    std::optional<char16_t> added;
};

void PrintTo(const Received& received, std::ostream* out) { *out << "READBYTE gave " << received.value; }

class ReceivedCharacterTest : public testing::TestWithParam<Received> {};

// A received 13 adds a line feed, 10 adds nothing, and values outside 0 to 255 (-1 means none
// waiting) add nothing. Bytes from 128 up go through a table: 0x8A gives U+0160, 0xE8 gives
// U+010D, 255 gives U+02D9, and 0x81 stays U+0081.
TEST_P(ReceivedCharacterTest, AddsWhatTheReceiveRuleSays)
{
    EXPECT_EQ(ReceivedCharacter(GetParam().value), GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReceivedCharacterTest,
    testing::Values(Received{13, u'\n'}, Received{10, std::nullopt}, Received{-1, std::nullopt},
                    Received{256, std::nullopt}, Received{-32768, std::nullopt}, Received{0, u'\0'},
                    Received{65, u'A'}, Received{0x8A, u'\u0160'}, Received{0xE8, u'\u010D'},
                    Received{0x81, u'\u0081'}, Received{255, u'\u02D9'}));

} // namespace

namespace {

struct Refusal {
    const char* name;
    std::size_t list;
    std::u16string text;
    OpenFault::Kind kind;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class WhyNoOpenTest : public testing::TestWithParam<Refusal> {};

TEST_P(WhyNoOpenTest, SaysWhichListAndWhatIsWrong)
{
    std::array<std::u16string, 6> texts = kStartTexts;
    texts[GetParam().list] = GetParam().text;
    // The fault starts at list 99, which no list has, so a passing case shows that the list was
    // written.
    OpenFault fault{99, OpenFault::Kind::TooLargeToRead};
    EXPECT_EQ(OpenArgumentsFromTexts({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, &fault),
              std::nullopt);
    EXPECT_EQ(fault.list, GetParam().list);
    EXPECT_EQ(fault.kind, GetParam().kind);
}

// The port must be a number whose low bits give 1 to 7: 8 and a text without a number both give
// NoPort, while 1E300 is beyond 32 bits and gives NotAPortNumber. A number beyond a double's range
// is refused as TooLargeToRead in any list, parity included.
INSTANTIATE_TEST_SUITE_P(
    Lists, WhyNoOpenTest,
    testing::Values(Refusal{"portZero", 0, u"8 COM8", OpenFault::Kind::NoPort},
                    Refusal{"portWithoutNumber", 0, u"žádný", OpenFault::Kind::NoPort},
                    Refusal{"portTooLarge", 0, u"1E300", OpenFault::Kind::NotAPortNumber},
                    Refusal{"bufferTooWide", 5, u"100000", OpenFault::Kind::BeyondInt16},
                    Refusal{"baudTooWide", 1, u"3000000000", OpenFault::Kind::BeyondInt32},
                    Refusal{"parityTooLarge", 2, u"1E400", OpenFault::Kind::TooLargeToRead}));

} // namespace
