// SPDX-License-Identifier: MIT
// The number reading of the send box and the lists, on any UTF-16 text:
// nothing it reads overflows or misbehaves (the sanitizers watch), and the
// same text always reads the same.
#include "convert.h"
#include "terminal_rules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(input[i] | input[i + 1] << 8);
    const std::optional<double> number = NumberFromText(text);
    const std::optional<double> again = NumberFromText(text);
    if (number.has_value() != again.has_value() || (number && !(*number == *again || std::isnan(*number))))
        std::abort();
    if (number) {
        (void)ToInt16(*number);
        (void)ToInt32(*number);
        (void)BitAnd(RoundDown(*number), 7);
    }
    if (ByteToSend(text) != ByteToSend(text))
        std::abort();
    (void)OpenArgumentsFromTexts({text, text, text, text, text, text});
    return 0;
}
