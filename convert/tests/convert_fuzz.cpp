// SPDX-License-Identifier: MIT
// Feeds random and mutated texts to every conversion under the sanitizers:
// any crash, overflow or undefined behaviour ends the run with a report.
// The one argument is the number of texts to try.
#include "convert.h"
#include "terminal_rules.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Pieces that reach the parser's corners, joined at random with random characters.
const std::array<std::u16string, 24> kPieces = {
    u"&H", u"&h", u"&O", u"&o", u"E", u"e", u"D", u"d", u"+", u"-", u".", u" ", u"\t", u"\r", u"\n",
    u"\r\n", u"9", u"0", u"FFFF", u"777", u"1E400", u"99999999999", u"\u010D", u"\uFF11"};

std::u16string RandomText(std::mt19937& random)
{
    std::u16string text;
    const int parts = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < parts; ++i) {
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random));
            break;
        case 1:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>('0', '9')(random));
            break;
        default:
            text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
        }
    }
    return text;
}

void Exercise(const std::u16string& text, std::mt19937& random)
{
    if (const auto number = NumberFromText(text)) {
        (void)ToInt16(*number);
        (void)ToInt32(*number);
        (void)BitAnd(RoundDown(*number), 7);
    }
    (void)ByteToSend(text);
    std::array<std::u16string, 6> lists;
    for (auto& list : lists)
        list = std::uniform_int_distribution<int>(0, 1)(random) ? text : RandomText(random);
    (void)OpenArgumentsFromTexts({lists[0], lists[1], lists[2], lists[3], lists[4], lists[5]});
    (void)CharFromByte(static_cast<int>(text.size()) - 2);
}

} // namespace

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::mt19937 random(20261213);
    for (long run = 0; run < runs; ++run)
        Exercise(RandomText(random), random);
    for (int byte = -300; byte < 300; ++byte)
        (void)CharFromByte(byte);
    std::printf("%ld texts, no fault\n", runs);
    return 0;
}
