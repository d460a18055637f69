// SPDX-License-Identifier: MIT
// Connecting as every system does it: the host's name resolved within the
// time given, each of its addresses tried in turn by the deadline, and the
// outcome in a reason.
#include "socket.h"

#include "socket_system.h"
#include "within_time.h"

namespace {

struct Resolved {
    int error = 0;
    std::shared_ptr<addrinfo> addresses;
};

Resolved Resolve(const std::string& host, unsigned short port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error != 0)
        return {error, nullptr};
    return {0, std::shared_ptr<addrinfo>(found, ::freeaddrinfo)};
}

} // namespace

std::variant<std::unique_ptr<Socket>, Said> Connect(const std::string& host, unsigned short port,
                                                    std::chrono::milliseconds timeout)
{
    using socket_system::Failure;
    if (!socket_system::Start())
        return Said{Reason::CannotOpen, {"the system's sockets cannot be started"}};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Said noAnswer{Reason::NoAnswer, {std::to_string(timeout.count())}};
    const std::optional<Resolved> resolved = WithinTime([host, port] { return Resolve(host, port); }, timeout);
    if (!resolved)
        return noAnswer;
    if (resolved->error != 0)
        return Said{Reason::UnknownHost, {host, socket_system::ResolveError(resolved->error)}};
    socket_system::Attempt last{nullptr, Failure::TimedOut, {}};
    for (const addrinfo* address = resolved->addresses.get(); address; address = address->ai_next) {
        socket_system::Attempt attempt = socket_system::ConnectTo(*address, deadline);
        if (attempt.socket)
            return std::move(attempt.socket);
        // A refusal from one address says more than a silence from another.
        if (last.failure != Failure::Refused)
            last = std::move(attempt);
    }
    switch (last.failure) {
    case Failure::Refused: return Said{Reason::NothingListening, {}};
    case Failure::TimedOut: return noAnswer;
    case Failure::None:
    case Failure::Other: break;
    }
    return Said{Reason::CannotOpen, {last.words}};
}
