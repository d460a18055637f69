// SPDX-License-Identifier: MIT
// What each system's file gives the connecting that socket.cpp does the
// same everywhere: its sockets started, one address tried, and its words
// for an error. Only socket.cpp and the two system files include it.
#pragma once

#include "socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <chrono>
#include <memory>
#include <string>

namespace socket_system {

// Starts the system's sockets where they must be; false when they cannot be.
bool Start();

// How one try to connect ended.
enum class Failure { None, Refused, TimedOut, Other };
struct Attempt {
    std::unique_ptr<Socket> socket;
    Failure failure;
    // The system's words for an Other failure.
    std::string words;
};

// Connects to one address by the deadline, non-blocking, with TCP_NODELAY.
Attempt ConnectTo(const addrinfo& address, std::chrono::steady_clock::time_point deadline);

// The system's words for an error of getaddrinfo's.
std::string ResolveError(int error);

} // namespace socket_system
