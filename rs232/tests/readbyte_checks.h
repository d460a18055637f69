// SPDX-License-Identifier: MIT
// What every kind of port promises of READBYTE, checked alike for each.
#pragma once

#include "RS232.h"

#include <gtest/gtest.h>

#include <chrono>

// READBYTE on an open port that has nothing waiting: -1 each time, at once.
inline void ExpectReadbyteNeverWaits(int16_t port)
{
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(READBYTE(port), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "READBYTE waited";
}
