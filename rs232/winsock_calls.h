// SPDX-License-Identifier: MIT
// What a connection asks of Winsock once it is made: its options, sending,
// receiving, waiting, and the code of the last failure. These are the system's own,
// unless a test stands a double in for what a loopback connection never
// shows: a call interrupted (WSAEINTR), one that would block
// (WSAEWOULDBLOCK), a reset. Windows only.
#pragma once

#include <winsock2.h>

#include <memory>

class Socket;

class WinsockCalls {
public:
    virtual ~WinsockCalls() = default;
    virtual int send(SOCKET socket, const char* bytes, int size);
    virtual int receive(SOCKET socket, char* bytes, int size, int flags);
    // select() on one socket's sets, as asked.
    virtual int select(fd_set* reading, fd_set* writing, fd_set* failing, const timeval* timeout);
    virtual int lastError();
    // setsockopt.
    virtual int setOption(SOCKET socket, int level, int name, const char* value, int size);
};

// The WinsockCalls that connections use: the system's own, or the one given
// to UseWinsockCalls.
WinsockCalls& CurrentWinsockCalls();
// Connections use this one from now on; null gives them the system's own again.
void UseWinsockCalls(WinsockCalls* calls);

// A connection on a socket already connected, as ConnectTo makes it.
std::unique_ptr<Socket> ConnectedSocket(SOCKET socket);
