// SPDX-License-Identifier: MIT
// The network address parser: whatever a user types into RS232_COMn, an
// address it takes is one, and written out again it reads the same.
#include "network_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(input), size);
    const std::optional<NetworkAddress> address = ParseNetworkAddress(text);
    if (!address)
        return 0;
    if (!IsNetworkAddress(text) || address->host.empty() || address->port == 0)
        std::abort();
    const bool bracketed = address->host.find(':') != std::string::npos;
    const std::string again = "rfc2217://" + (bracketed ? "[" + address->host + "]" : address->host) + ":"
        + std::to_string(address->port);
    const std::optional<NetworkAddress> reread = ParseNetworkAddress(again);
    if (!reread || reread->host != address->host || reread->port != address->port)
        std::abort();
    return 0;
}
