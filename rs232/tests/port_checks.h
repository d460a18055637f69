// SPDX-License-Identifier: MIT
// What the tests of every kind of port share: reading what came, every
// byte value, and what READBYTE promises, checked alike for each.
#pragma once

#include "RS232.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>


// The byte values 0 to 255, in order.
inline std::vector<unsigned char> EveryByte()
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    return bytes;
}

// Runs calls that must not block, on a thread of their own: a call that
// has not returned within the bound fails the test, naming it, and ends the
// test program there, rather than hanging it until something kills it.
template <typename Calls>
void ExpectReturnsWithin(std::chrono::milliseconds bound, const char* what, Calls calls)
{
    std::packaged_task<void()> task(calls);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(bound) != std::future_status::ready) {
        ADD_FAILURE() << what << " has not returned within " << bound.count() << " ms: it blocks";
        std::fflush(stdout);
        std::_Exit(1);
    }
    runner.join();
}

// Reads through READBYTE until count bytes came or the time is up; bytes
// cross a pseudo-terminal or a connection in a moment, not at once. Each is
// 0 to 255. A READBYTE that blocks fails the test, named.
inline std::vector<unsigned char> ReadBytes(int16_t port, std::size_t count,
                                            std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    std::vector<unsigned char> got;
    ExpectReturnsWithin(patience + std::chrono::seconds(5), "READBYTE", [&] {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            const int16_t value = READBYTE(port);
            EXPECT_GE(value, -1);
            EXPECT_LE(value, 255);
            if (value < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                got.push_back(static_cast<unsigned char>(value));
        }
    });
    return got;
}

// READBYTE on an open port that has nothing waiting: -1 each time, at once.
inline void ExpectReadbyteNeverWaits(int16_t port)
{
    using namespace std::chrono_literals;
    ExpectReturnsWithin(5s, "READBYTE on a port with nothing waiting", [port] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(READBYTE(port), -1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "READBYTE waited";
    });
}
