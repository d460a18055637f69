// SPDX-License-Identifier: MIT
#include "loopback_server.h"

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 asks the system for a free port.
sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

} // namespace

LoopbackServer::LoopbackServer(Kind kind)
{
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Bound to port 0; getsockname then reads back the port the system chose.
    sockaddr_in address = Loopback(0);
    ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A queue of one, which two connections that nobody takes fill: Linux
    // then drops a new connection's first packet, and every one sent again.
    ::listen(listening_, kind == Kind::NeverAnswers ? 0 : 1);
    socklen_t size = sizeof address;
    ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Two non-blocking connects fill the queue of one, so a client's later connect is never
    // answered.
    if (kind == Kind::NeverAnswers) {
        for (int& queued : queued_) {
            queued = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            const sockaddr_in server = Loopback(port_);
            ::connect(queued, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        }
        // Gives the two connects time to reach the queue before any client tries.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else if (kind == Kind::ClosesAtOnce) {
        // Takes and closes each connection until accept fails, which the destructor's shutdown
        // brings about.
        closer_ = std::thread([this] {
            for (;;) {
                const int taken = ::accept(listening_, nullptr, nullptr);
                if (taken < 0)
                    return;
                ::close(taken);
            }
        });
    }
}

LoopbackServer::LoopbackServer(Script script)
{
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listening_, 1);
    socklen_t size = sizeof address;
    ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // stopping_ is passed by reference, so a script can watch it and leave when the destructor
    // sets it.
    closer_ = std::thread([this, script] {
        while (!stopping_) {
            const int taken = ::accept(listening_, nullptr, nullptr);
            if (taken < 0)
                return;
            script(taken, stopping_);
            ::close(taken);
        }
    });
}

// Order matters: the flag and the shutdown end the thread's loop, the join waits for it, and only
// then are the sockets closed.
LoopbackServer::~LoopbackServer()
{
    stopping_ = true;
    // Wakes an accept that waits.
    ::shutdown(listening_, SHUT_RDWR);
    if (closer_.joinable())
        closer_.join();
    for (const int queued : queued_) {
        if (queued >= 0)
            ::close(queued);
    }
    ::close(listening_);
}
