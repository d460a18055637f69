// SPDX-License-Identifier: MIT
#include "convert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// An empty number means the text is refused as too large; a text without digits reads as 0.
struct Reading {
    std::u16string text;
    std::optional<double> number;
};

void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << '"';
    for (const char16_t c : reading.text) {
        if (c >= 0x20 && c < 0x7f)
            *out << static_cast<char>(c);
        else
            *out << "\\u" << std::hex << static_cast<int>(c) << std::dec;
    }
    *out << '"';
}

class NumberFromTextTest : public testing::TestWithParam<Reading> {};

TEST_P(NumberFromTextTest, ReadsTheNumberTheTextBeginsWith)
{
    const auto read = NumberFromText(GetParam().text);
    // Asserting first stops the test before both optionals are dereferenced when only one of them
    // holds a value.
    ASSERT_EQ(read.has_value(), GetParam().number.has_value());
    if (read) {
        EXPECT_DOUBLE_EQ(*read, *GetParam().number);
    }
}

const std::optional<double> kOverflow;

// A number stops at the first character that cannot continue it, so "1 stop1.5" reads as 1.
INSTANTIATE_TEST_SUITE_P(
    ListTexts, NumberFromTextTest,
    testing::Values(Reading{u"1 COM1", 1}, Reading{u"4 COM4", 4}, Reading{u"115200", 115200},
                    Reading{u"0 no parity", 0}, Reading{u"2 even", 2}, Reading{u"4 space", 4},
                    Reading{u"8 bits ", 8}, Reading{u"1 stop1.5", 1}, Reading{u"2 stop2", 2},
                    Reading{u"100 bufer", 100}, Reading{u"10000 buf", 10000}));

// No digits gives 0, not an empty result; a second sign ("--5") or full-width digits give no
// digits either.
INSTANTIATE_TEST_SUITE_P(
    NoDigits, NumberFromTextTest,
    testing::Values(Reading{u"", 0}, Reading{u"COM3", 0}, Reading{u"-", 0}, Reading{u".", 0},
                    Reading{u"E5", 0}, Reading{u"--5", 0}, Reading{u"\uFF11\uFF12", 0}));

// Spaces and tabs inside a number are skipped (" 1 2" reads 12), and so is LF, but CR ends it:
// "\r\n7" reads 0 while "\n66" reads 66.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpaceAndLineEnds, NumberFromTextTest,
    testing::Values(Reading{u" 1 2", 12}, Reading{u"\t3\t4", 34}, Reading{u"\r\n7\r\n", 0},
                    Reading{u"\n66\r\n", 66}, Reading{u"2\r\n\r\n", 2}, Reading{u"12\u0663", 12}));

// E and D both start an exponent, and an exponent without digits is dropped ("2E+" is 2); a comma
// or a second period ends the number; 1E-400 underflows to 0 rather than failing.
INSTANTIATE_TEST_SUITE_P(
    Decimals, NumberFromTextTest,
    testing::Values(Reading{u"1.5E+3", 1500}, Reading{u"1D2", 100}, Reading{u"1d-2", 0.01},
                    Reading{u"2e", 2}, Reading{u"2E+", 2}, Reading{u"2Ex", 2}, Reading{u"12,5", 12},
                    Reading{u"-5", -5}, Reading{u"+7", 7}, Reading{u".5", 0.5}, Reading{u"-.5", -0.5},
                    Reading{u"1.2.3", 1.2}, Reading{u"5-", 5}, Reading{u"2.5", 2.5},
                    Reading{u"1E-400", 0}, Reading{u"0E99999", 0}, Reading{u"9E9", 9e9}));

// Up to four hex digits are read as signed 16-bit (&HFFFF is -1, &H8000 is -32768) and longer
// values as signed 32-bit (&H10000 is 65536, &HFFFFFFFF is -1); leading zeros do not count toward
// the width.
INSTANTIATE_TEST_SUITE_P(
    HexadecimalAndOctal, NumberFromTextTest,
    testing::Values(Reading{u"&HFFFF", -1}, Reading{u"&HFF", 255}, Reading{u"&hff", 255},
                    Reading{u"& H F F", 255}, Reading{u"&H8000", -32768}, Reading{u"&H10000", 65536},
                    Reading{u"&H7FFFFFFF", 2147483647}, Reading{u"&HFFFFFFFF", -1},
                    Reading{u"&H0000000000FF", 255}, Reading{u"&H", 0}, Reading{u"&HG", 0},
                    Reading{u"&H1G", 1}, Reading{u"&O177777", -1}, Reading{u"&o17", 15},
                    Reading{u"&O8", 0}, Reading{u"&X5", 0}));

// Overflow follows the value, not the exponent: 0.0001E312 is 1e308 and fits, 0.1E310 is 1e309 and
// does not; &O40000000000 is 2 to the 32nd.
INSTANTIATE_TEST_SUITE_P(
    Overflow, NumberFromTextTest,
    testing::Values(Reading{u"1E400", kOverflow}, Reading{u"-1D400", kOverflow},
                    Reading{u"0.1E310", kOverflow}, Reading{u"0.0001E312", 1e308}, Reading{u"1" + std::u16string(400, u'0'), kOverflow},
                    Reading{u"&H100000000", kOverflow}, Reading{u"&O40000000000", kOverflow}));

// A user whose locale writes 12,5 must still get the period as the decimal
// point. The Czech locale is made for the test, so no system set-up is needed.
TEST(NumberFromTextLocale, PeriodIsTheDecimalPointInACommaLocale)
{
    const auto dir = std::filesystem::temp_directory_path() / "convert_tests_locales";
    std::filesystem::create_directories(dir);
    // The locale is compiled into a temporary folder, and a machine without localedef skips the
    // test instead of failing it.
    const std::string command = "localedef -i cs_CZ -f UTF-8 " + (dir / "cs_CZ.UTF-8").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build cs_CZ.UTF-8";
    // LOCPATH makes setlocale look in that folder for the compiled locale.
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "cs_CZ.UTF-8"), nullptr);

    EXPECT_DOUBLE_EQ(*NumberFromText(u"2.5"), 2.5);
    EXPECT_DOUBLE_EQ(*NumberFromText(u"12,5"), 12);

    // The C locale is put back so that later tests in the same process do not run with a comma as
    // the decimal point.
    std::setlocale(LC_ALL, "C");
}

} // namespace
