// SPDX-License-Identifier: MIT
// A TCP connection through Winsock, non-blocking from the start. A connect
// that fails shows in select's exception set, which WSAPoll does not tell
// on every Windows.
#include "socket_system.h"

#include "windows_text.h"
#include "winsock_calls.h"

namespace {

// When this is null, CurrentWinsockCalls uses its own instance of the real calls. UseWinsockCalls
// puts another in place, and every send, receive, select, error read and option set made through
// CurrentWinsockCalls goes to it.
WinsockCalls* currentWinsockCalls = nullptr;

using Clock = std::chrono::steady_clock;

// Splits milliseconds into whole seconds and the rest in microseconds. For example, 2500 ms
// becomes tv_sec 2 and tv_usec 500000.
timeval Timeval(std::chrono::milliseconds timeout)
{
    timeval time{};
    time.tv_sec = static_cast<long>(timeout.count() / 1000);
    time.tv_usec = static_cast<long>(timeout.count() % 1000 * 1000);
    return time;
}

// An interrupted call is counted with a full buffer as no progress, so sendSome and receiveSome
// return 0 for both rather than a failure.
bool WouldBlock(int code) { return code == WSAEWOULDBLOCK || code == WSAEINTR; }

// select() on one socket that waits the whole time it is given: an
// interrupted wait (WSAEINTR) asks again with the time that is left. 1 when
// the socket is in one of the sets, 0 when the time ran out.
int SelectWithin(SOCKET socket, bool reading, bool writing, bool failing, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so a retry after WSAEINTR waits only for the time left, not for
    // the whole timeout again.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        fd_set sets[3];
        const bool asked[3] = {reading, writing, failing};
        // select overwrites the sets it is given with what it found, so all three are built again
        // before each call.
        for (int set = 0; set < 3; ++set) {
            FD_ZERO(&sets[set]);
            if (asked[set])
                FD_SET(socket, &sets[set]);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // Once the deadline has passed, the time left is held at 0, which makes select only look
        // and return at once.
        timeval time = Timeval(std::max(left, std::chrono::milliseconds(0)));
        WinsockCalls& calls = CurrentWinsockCalls();
        const int ready = calls.select(reading ? &sets[0] : nullptr, writing ? &sets[1] : nullptr,
                                       failing ? &sets[2] : nullptr, &time);
        if (ready != SOCKET_ERROR)
            return ready > 0 ? 1 : 0;
        // An error other than an interrupt gives -1. Callers compare the result with 1, so -1
        // counts the same as a timeout there.
        if (calls.lastError() != WSAEINTR)
            return -1;
    }
}

// Owns one connected, non-blocking Winsock socket. It is closed directly on destruction, while its
// other calls go through CurrentWinsockCalls.
class WindowsSocket : public Socket {
public:
    explicit WindowsSocket(SOCKET socket) : socket_(socket) {}
    ~WindowsSocket() override { ::closesocket(socket_); }

    long sendSome(const unsigned char* bytes, std::size_t size) override
    {
        WinsockCalls& calls = CurrentWinsockCalls();
        // The byte count is cast to int for Winsock, whose lengths are int.
        const int sent = calls.send(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size));
        if (sent != SOCKET_ERROR)
            return sent;
        return WouldBlock(calls.lastError()) ? 0 : -1;
    }

    long receiveSome(unsigned char* bytes, std::size_t size) override
    {
        WinsockCalls& calls = CurrentWinsockCalls();
        const int got = calls.receive(socket_, reinterpret_cast<char*>(bytes), static_cast<int>(size), 0);
        if (got > 0)
            return got;
        // 0 from recv is the peer's orderly shutdown, reported as -1 so that 0 can mean nothing
        // waits, as on POSIX.
        if (got == 0)
            return -1;
        return WouldBlock(calls.lastError()) ? 0 : -1;
    }

    bool wait(bool forReading, std::chrono::milliseconds timeout) override
    {
        // Waiting to send asks for the write set and waiting to read asks for the read set. The
        // exception set is never asked for here.
        return SelectWithin(socket_, forReading, !forReading, false, timeout) == 1;
    }

    bool closed() override
    {
        // A socket turns readable for data, for an orderly close and for a reset alike. Only the
        // peek below tells them apart, and when nothing is readable the connection counts as open.
        if (!wait(true, std::chrono::milliseconds(0)))
            return false;
        char byte = 0;
        WinsockCalls& calls = CurrentWinsockCalls();
        // MSG_PEEK leaves any waiting byte for receiveSome.
        const int got = calls.receive(socket_, &byte, 1, MSG_PEEK);
        return got == 0 || (got == SOCKET_ERROR && !WouldBlock(calls.lastError()));
    }

private:
    SOCKET socket_;
};

socket_system::Failure FailureOf(int error)
{
    using socket_system::Failure;
    return error == WSAECONNREFUSED ? Failure::Refused : error == WSAETIMEDOUT ? Failure::TimedOut : Failure::Other;
}

std::string Words(int error) { return SystemMessage(static_cast<DWORD>(error)); }

} // namespace

namespace socket_system {

// Winsock is started once, for as long as the library is loaded.
bool Start()
{
    // The static is initialized once, even when called from several threads, and its result is
    // kept, so a failed WSAStartup is not tried again and every later Start returns false.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

std::string ResolveError(int error) { return Words(error); }

Attempt ConnectTo(const addrinfo& address, Clock::time_point deadline)
{
    // The socket is created blocking and turned non-blocking just after, before connect is called.
    const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket == INVALID_SOCKET)
        return {nullptr, Failure::Other, Words(::WSAGetLastError())};
    u_long nonBlocking = 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
    int error = 0;
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
        error = ::WSAGetLastError();
        // WSAEWOULDBLOCK from a non-blocking connect means the handshake is still going on, not
        // that it failed.
        if (error == WSAEWOULDBLOCK) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            // A connect that succeeds shows in the write set and one that fails shows in the
            // exception set, so both are asked for. A timeout or a select error is reported as
            // WSAETIMEDOUT.
            if (SelectWithin(socket, false, true, true, std::max(left, std::chrono::milliseconds(0))) != 1) {
                error = WSAETIMEDOUT;
            } else {
                // SO_ERROR then holds the outcome: 0 when connected, or the error, for example
                // WSAECONNREFUSED, which FailureOf turns into Refused.
                int size = sizeof error;
                ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            }
        }
    }
    if (error != 0) {
        ::closesocket(socket);
        return {nullptr, FailureOf(error), Words(error)};
    }
    BOOL on = TRUE;
    // The option is set through CurrentWinsockCalls, so a substituted set of calls sees it too.
    CurrentWinsockCalls().setOption(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return {ConnectedSocket(socket), Failure::None, {}};
}

} // namespace socket_system

int WinsockCalls::send(SOCKET socket, const char* bytes, int size) { return ::send(socket, bytes, size, 0); }

int WinsockCalls::receive(SOCKET socket, char* bytes, int size, int flags) { return ::recv(socket, bytes, size, flags); }

int WinsockCalls::select(fd_set* reading, fd_set* writing, fd_set* failing, const timeval* timeout)
{
    timeval wait = *timeout;
    // Winsock ignores select's first argument, so 0 is passed rather than a highest descriptor.
    return ::select(0, reading, writing, failing, &wait);
}

int WinsockCalls::lastError() { return ::WSAGetLastError(); }

int WinsockCalls::setOption(SOCKET socket, int level, int name, const char* value, int size)
{
    return ::setsockopt(socket, level, name, value, size);
}

WinsockCalls& CurrentWinsockCalls()
{
    // Never destroyed, as the comm API's: connections may outlive statics.
    static WinsockCalls& system = *new WinsockCalls;
    // The built-in instance is made on the heap and never freed. A substitute set by
    // UseWinsockCalls takes its place until null is set again.
    return currentWinsockCalls ? *currentWinsockCalls : system;
}

void UseWinsockCalls(WinsockCalls* calls) { currentWinsockCalls = calls; }

// Each call wraps one already connected socket, and the result owns it and closes it when
// destroyed.
std::unique_ptr<Socket> ConnectedSocket(SOCKET socket) { return std::make_unique<WindowsSocket>(socket); }
