// SPDX-License-Identifier: MIT
// A TCP server on 127.0.0.1 that is not what a client hopes for: one that
// takes the connection and never says a word, one that closes it at once,
// or one whose queue is full, so that a connection is never answered, as
// with an address that nothing reaches (without sending a packet beyond this
// machine); or one that plays a script of its own on each connection.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class LoopbackServer {
public:
    enum class Kind { Silent, ClosesAtOnce, NeverAnswers };

    explicit LoopbackServer(Kind kind);
    // Plays script on each connection it takes, one at a time, until the
    // script returns or stopping is set; the connection is closed then.
    using Script = std::function<void(int connection, const std::atomic<bool>& stopping)>;
    explicit LoopbackServer(Script script);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // rfc2217://127.0.0.1:PORT
    std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

private:
    int listening_ = -1;
    int port_ = 0;
    // The connections that fill the queue of a server that never answers.
    int queued_[2] = {-1, -1};
    std::thread closer_;
    std::atomic<bool> stopping_{false};
};
