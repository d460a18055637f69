// SPDX-License-Identifier: MIT
// One TCP connection: the socket in each system's own file (BSD sockets in
// socket_posix.cpp, Winsock in socket_windows.cpp), connecting as every
// system does it in socket.cpp. Nothing here blocks longer than the time it
// is given.
#pragma once

#include "reasons.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>

class Socket {
public:
    virtual ~Socket() = default;

    // Sends what the system takes at once of size bytes: how many it took,
    // or -1 when the connection has closed or failed.
    virtual long sendSome(const unsigned char* bytes, std::size_t size) = 0;
    // Receives what waits, up to size bytes, without waiting: how many came,
    // 0 when none waits, or -1 when the connection has closed or failed.
    virtual long receiveSome(unsigned char* bytes, std::size_t size) = 0;
    // Waits at most timeout until bytes can be sent (or received, with
    // forReading); false when the time ran out.
    virtual bool wait(bool forReading, std::chrono::milliseconds timeout) = 0;
    // True when the far end has closed the connection or it has failed,
    // without taking a byte of what waits.
    virtual bool closed() = 0;
};

// Resolves the host and connects to it, with TCP_NODELAY, within timeout in
// all; or why not: an unknown host, nothing listening, no answer in time,
// or the system's words.
std::variant<std::unique_ptr<Socket>, Said> Connect(const std::string& host, unsigned short port,
                                                    std::chrono::milliseconds timeout);
