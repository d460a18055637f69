// SPDX-License-Identifier: MIT
// A TCP connection through Winsock, non-blocking from the start. A connect
// that fails shows in select's exception set, which WSAPoll does not tell
// on every Windows.
#include "socket.h"

#include "windows_text.h"
#include "within_time.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

using Clock = std::chrono::steady_clock;

// Winsock is started once, for as long as the library is loaded.
bool WinsockStarted()
{
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

timeval Timeval(std::chrono::milliseconds timeout)
{
    timeval time{};
    time.tv_sec = static_cast<long>(timeout.count() / 1000);
    time.tv_usec = static_cast<long>(timeout.count() % 1000 * 1000);
    return time;
}

bool WouldBlock(int code) { return code == WSAEWOULDBLOCK || code == WSAEINTR; }

class WindowsSocket : public Socket {
public:
    explicit WindowsSocket(SOCKET socket) : socket_(socket) {}
    ~WindowsSocket() override { ::closesocket(socket_); }

    long sendSome(const unsigned char* bytes, std::size_t size) override
    {
        const int sent = ::send(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
        if (sent != SOCKET_ERROR)
            return sent;
        return WouldBlock(::WSAGetLastError()) ? 0 : -1;
    }

    long receiveSome(unsigned char* bytes, std::size_t size) override
    {
        const int got = ::recv(socket_, reinterpret_cast<char*>(bytes), static_cast<int>(size), 0);
        if (got > 0)
            return got;
        if (got == 0)
            return -1;
        return WouldBlock(::WSAGetLastError()) ? 0 : -1;
    }

    bool wait(bool forReading, std::chrono::milliseconds timeout) override
    {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(socket_, &ready);
        timeval time = Timeval(timeout);
        return ::select(0, forReading ? &ready : nullptr, forReading ? nullptr : &ready, nullptr, &time) == 1;
    }

    bool closed() override
    {
        if (!wait(true, std::chrono::milliseconds(0)))
            return false;
        char byte = 0;
        const int got = ::recv(socket_, &byte, 1, MSG_PEEK);
        return got == 0 || (got == SOCKET_ERROR && !WouldBlock(::WSAGetLastError()));
    }

private:
    SOCKET socket_;
};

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
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return {::WSAGetLastError(), nullptr};
    return {0, std::shared_ptr<addrinfo>(found, ::freeaddrinfo)};
}

struct Attempt {
    SOCKET socket = INVALID_SOCKET;
    int error = 0;
};

// Connects to one address by the deadline.
Attempt ConnectTo(const addrinfo& address, Clock::time_point deadline)
{
    const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket == INVALID_SOCKET)
        return {INVALID_SOCKET, ::WSAGetLastError()};
    u_long nonBlocking = 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
    int error = 0;
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
        error = ::WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(socket, &writable);
            FD_SET(socket, &failed);
            timeval time = Timeval(std::max(left, std::chrono::milliseconds(0)));
            if (::select(0, nullptr, &writable, &failed, &time) != 1) {
                error = WSAETIMEDOUT;
            } else {
                int size = sizeof error;
                ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            }
        }
    }
    if (error != 0) {
        ::closesocket(socket);
        return {INVALID_SOCKET, error};
    }
    BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return {socket, 0};
}

} // namespace

std::variant<std::unique_ptr<Socket>, Said> Connect(const std::string& host, unsigned short port,
                                                    std::chrono::milliseconds timeout)
{
    if (!WinsockStarted())
        return Said{Reason::CannotOpen, {SystemMessage(static_cast<DWORD>(::WSAGetLastError()))}};
    const auto deadline = Clock::now() + timeout;
    const Said noAnswer{Reason::NoAnswer, {std::to_string(timeout.count())}};
    const std::optional<Resolved> resolved = WithinTime([host, port] { return Resolve(host, port); }, timeout);
    if (!resolved)
        return noAnswer;
    if (resolved->error != 0)
        return Said{Reason::UnknownHost, {host, SystemMessage(static_cast<DWORD>(resolved->error))}};
    int last = WSAETIMEDOUT;
    for (const addrinfo* address = resolved->addresses.get(); address; address = address->ai_next) {
        const Attempt attempt = ConnectTo(*address, deadline);
        if (attempt.socket != INVALID_SOCKET)
            return std::make_unique<WindowsSocket>(attempt.socket);
        // A refusal from one address says more than a silence from another.
        if (last != WSAECONNREFUSED)
            last = attempt.error;
    }
    switch (last) {
    case WSAECONNREFUSED: return Said{Reason::NothingListening, {}};
    case WSAETIMEDOUT: return noAnswer;
    default: return Said{Reason::CannotOpen, {SystemMessage(static_cast<DWORD>(last))}};
    }
}
