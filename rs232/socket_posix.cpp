// SPDX-License-Identifier: MIT
// A TCP connection through BSD sockets, non-blocking from the start.
#include "socket_system.h"

#include "poll_within.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Owns a descriptor that ConnectTo opened non-blocking, so send and recv here return at once. The
// destructor closes it, so each descriptor must be given to exactly one PosixSocket.
class PosixSocket : public Socket {
public:
    explicit PosixSocket(int fd) : fd_(fd) {}
    ~PosixSocket() override { ::close(fd_); }

    long sendSome(const unsigned char* bytes, std::size_t size) override
    {
        for (;;) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE, which would end the process.
            const ssize_t sent = ::send(fd_, bytes, size, MSG_NOSIGNAL);
            if (sent >= 0)
                return static_cast<long>(sent);
            // A signal that arrives before any byte is taken only interrupts the call, so it is
            // tried again.
            if (errno == EINTR)
                continue;
            // A full send buffer is not a failure: 0 tells the caller to wait for room and try
            // again.
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    }

    long receiveSome(unsigned char* bytes, std::size_t size) override
    {
        for (;;) {
            const ssize_t got = ::recv(fd_, bytes, size, 0);
            if (got > 0)
                return static_cast<long>(got);
            // recv gives 0 only when the peer has shut down in order. That becomes -1 here, so
            // that 0 can keep its meaning of "nothing waits".
            if (got == 0)
                return -1;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    }

    bool wait(bool forReading, std::chrono::milliseconds timeout) override
    {
        pollfd ready{fd_, static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
        // The socket is ready only when PollWithin reports the one descriptor it was given.
        return PollWithin(&ready, timeout) == 1;
    }

    bool closed() override
    {
        pollfd ready{fd_, POLLIN, 0};
        // A zero timeout makes poll only look and never wait. Any result but 1 (nothing pending,
        // or an error) reads as still open.
        if (::poll(&ready, 1, 0) != 1)
            return false;
        // Error, hangup or a bad descriptor show up in revents without being asked for, and each
        // of them means the connection is over.
        if (ready.revents & (POLLERR | POLLHUP | POLLNVAL))
            return true;
        unsigned char byte = 0;
        // MSG_PEEK leaves the byte in place, so a readable socket that still holds data stays open
        // and the byte reaches receiveSome later. Only 0, an orderly close, or a real error counts
        // as closed.
        const ssize_t got = ::recv(fd_, &byte, 1, MSG_PEEK);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

private:
    int fd_;
};

socket_system::Failure FailureOf(int error)
{
    using socket_system::Failure;
    // Only a refusal and a timeout get their own Failure, because Connect ranks and reports those
    // two. Every other errno becomes Other.
    return error == ECONNREFUSED ? Failure::Refused : error == ETIMEDOUT ? Failure::TimedOut : Failure::Other;
}

} // namespace

namespace socket_system {

bool Start() { return true; }

std::string ResolveError(int error) { return ::gai_strerror(error); }

Attempt ConnectTo(const addrinfo& address, Clock::time_point deadline)
{
    // The flags set non-blocking and close-on-exec in the same call that creates the socket, so no
    // window is left where either is missing.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return {nullptr, Failure::Other, std::strerror(errno)};
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        // A non-blocking connect reports EINPROGRESS while the handshake goes on. The socket turns
        // writable when it ends, whether it succeeded or failed.
        if (error == EINPROGRESS) {
            // The deadline is shared by every address Connect tries, so a later address gets only
            // what is left. ceil turns a remainder of 0.3 ms into 1 ms rather than 0, and a
            // deadline already past makes the attempt fail as a timeout without polling.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{fd, POLLOUT, 0};
            if (left.count() <= 0 || PollWithin(&ready, left) != 1) {
                error = ETIMEDOUT;
            } else {
                // SO_ERROR holds the finished connect's own result: 0 for success, or an errno
                // such as ECONNREFUSED, which then goes through FailureOf.
                socklen_t size = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            }
        }
    }
    if (error != 0) {
        ::close(fd);
        return {nullptr, FailureOf(error), std::strerror(error)};
    }
    // TCP_NODELAY sends small writes at once instead of holding them back to be joined with later
    // ones.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return {std::make_unique<PosixSocket>(fd), Failure::None, {}};
}

} // namespace socket_system
