// SPDX-License-Identifier: MIT
#include "network_address.h"

#include <algorithm>
#include <cctype>

namespace {

// The scheme is matched without regard to case; its length leaves out the array's terminating
// null.
constexpr char kScheme[] = "rfc2217://";
constexpr std::size_t kSchemeLength = sizeof kScheme - 1;

} // namespace

bool IsNetworkAddress(const std::string& device)
{
    if (device.size() < kSchemeLength)
        return false;
    return std::equal(kScheme, kScheme + kSchemeLength, device.begin(),
                      [](char scheme, char given) { return scheme == std::tolower(static_cast<unsigned char>(given)); });
}

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device)
{
    if (!IsNetworkAddress(device))
        return std::nullopt;
    const std::string rest = device.substr(kSchemeLength);
    std::string host;
    std::size_t colon = 0;
    // A bracketed host must be followed at once by a colon: "[::1]:2217" gives host "::1" and the
    // colon at 5, while "[::1]" is refused.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        // Without brackets the last colon starts the port, and a host with another colon, such as
        // a bare IPv6 address, is refused.
        colon = rest.rfind(':');
        if (colon == std::string::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        if (host.find(':') != std::string::npos)
            return std::nullopt;
    }
    const std::string port = rest.substr(colon + 1);
    const bool hostFine = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '%';
    });
    // At most five digits keep std::stol from failing; "0" and "99999" pass here and are refused
    // by the range check.
    if (!hostFine || port.empty() || port.size() > 5
        || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long number = std::stol(port);
    if (number < 1 || number > 65535)
        return std::nullopt;
    return NetworkAddress{host, static_cast<std::uint16_t>(number)};
}
