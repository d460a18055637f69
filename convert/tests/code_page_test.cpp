// SPDX-License-Identifier: MIT
#include "convert.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The C library's own Windows-1250 converter is the independent source. It
// knows nothing of the five unassigned bytes, which Windows maps to the C1
// controls of the same value.
std::optional<char16_t> Cp1250ByIconv(unsigned char byte)
{
    // A converter is opened for each byte and closed on every path after a successful open.
    const iconv_t converter = iconv_open("UTF-16LE", "CP1250");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inAt = &in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // One input byte must yield exactly one UTF-16 unit, that is 2 of the 4 output bytes used.
    // Anything else, or an iconv error, counts as no mapping.
    if (done == static_cast<std::size_t>(-1) || outLeft != 2)
        return std::nullopt;
    // The unit is assembled from the little-endian output.
    return static_cast<char16_t>(out[0] | out[1] << 8);
}

TEST(CharFromByte, MatchesWindows1250ForEveryByte)
{
    for (int byte = 0; byte <= 255; ++byte) {
        const bool unassigned = byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
        const std::optional<char16_t> expected =
            unassigned ? static_cast<char16_t>(byte) : Cp1250ByIconv(static_cast<unsigned char>(byte));
        // A byte iconv cannot map fails the test instead of being skipped.
        ASSERT_TRUE(expected.has_value()) << "iconv knows no CP1250 for byte " << byte;
        EXPECT_EQ(CharFromByte(byte), expected) << "byte " << byte;
    }
}

TEST(CharFromByte, SpotChecks)
{
    // 13 stays a carriage return here; turning it into a line break is ReceivedCharacter's rule.
    EXPECT_EQ(CharFromByte(13), u'\r');
    EXPECT_EQ(CharFromByte(0x80), u'\u20AC');
    EXPECT_EQ(CharFromByte(0xE8), u'\u010D');
    EXPECT_EQ(CharFromByte(0xFF), u'\u02D9');
}

TEST(CharFromByte, FailsOutsideAByte)
{
    EXPECT_FALSE(CharFromByte(-1));
    EXPECT_FALSE(CharFromByte(256));
}

} // namespace
