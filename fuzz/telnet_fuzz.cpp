// SPDX-License-Identifier: MIT
// The telnet and Com Port Control parser of both sides, fed the same stream
// whole and cut into pieces: the data it hands out, the answers it sends
// and what it learns must not depend on how the network cut the stream.
// The first byte chooses the cuts; the rest is the stream.
#include "com_port_control.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Feeds the stream in pieces of 1 to longest bytes, as a small generator
// picks them from the seed; all at once with a longest of 0.
template <typename Side>
Bytes Feed(Side& side, const unsigned char* stream, std::size_t size, unsigned seed, std::size_t longest)
{
    Bytes data;
    std::size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = longest == 0 ? size - at : std::min(size - at, 1 + (seed >> 16) % longest);
        side.receive(stream + at, piece, data);
        at += piece;
    }
    return data;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned seed = input[0];
    const unsigned char* stream = input + 1;
    --size;
    const std::size_t longest = 1 + seed % 16;
    const LineSettings asked{2400, Parity::Even, 7, StopBits::One};

    ComPortClient wholeClient;
    ComPortClient cutClient;
    wholeClient.askSettings(asked);
    cutClient.askSettings(asked);
    Check(Feed(wholeClient, stream, size, seed, 0) == Feed(cutClient, stream, size, seed, longest));
    Check(wholeClient.outgoing() == cutClient.outgoing());
    Check(wholeClient.settingsAnswered() == cutClient.settingsAnswered());
    Check(wholeClient.modemLines() == cutClient.modemLines());
    Check(wholeClient.signature() == cutClient.signature());
    if (wholeClient.settingsAnswered()) {
        const std::optional<Said> whole = wholeClient.settingsRefusal(asked);
        const std::optional<Said> cut = cutClient.settingsRefusal(asked);
        Check(whole.has_value() == cut.has_value() && (!whole || whole->details == cut->details));
    }
    Check(wholeClient.outgoing().size() <= 4 * (size + 64) + 256);

    ComPortServer wholeServer(9600, "fuzz", kClearToSend);
    ComPortServer cutServer(9600, "fuzz", kClearToSend);
    Check(Feed(wholeServer, stream, size, seed, 0) == Feed(cutServer, stream, size, seed, longest));
    Check(wholeServer.outgoing() == cutServer.outgoing());
    Check(wholeServer.baud() == cutServer.baud());
    Check(wholeServer.frame() == cutServer.frame());
    return 0;
}
