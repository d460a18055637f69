// SPDX-License-Identifier: MIT
// A serial port's address on the network, as RS232_COMn names one:
// rfc2217://HOST:PORT, HOST a name, an IPv4 address or an IPv6 one in
// brackets. Only the text: nothing is resolved or connected here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct NetworkAddress {
    std::string host;
    std::uint16_t port;
};

// True when a device name is a network address, whether well formed or not.
bool IsNetworkAddress(const std::string& device);
// The address in a device name; empty when it is not one.
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device);
