// SPDX-License-Identifier: MIT
// ser2net serving one device as RFC 2217 on 127.0.0.1: an RFC 2217 server
// that our code never saw, for the tests and the benchmarks to put between
// the library and a pseudo-terminal.
#pragma once

#include <string>
#include <sys/types.h>

// A port on 127.0.0.1 that nothing listens on at this moment.
int FreeTcpPort();

class Ser2net {
public:
    // Serves device on port; nothing runs before start().
    Ser2net(std::string device, int port);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Starts it and waits until it listens; false when it does not.
    bool start();
    void stop();

    // rfc2217://127.0.0.1:PORT
    std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
    // Its process, which holds the device while a client is connected.
    pid_t pid() const { return pid_; }

private:
    std::string device_;
    int port_;
    std::string config_;
    pid_t pid_ = -1;
};
