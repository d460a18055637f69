// SPDX-License-Identifier: MIT
// poll() that waits the whole time it is given: a signal that interrupts it
// (a timer's, a child's) is not a time-out, so it asks again with the time
// that is left. Linux only.
#pragma once

#include <cerrno>
#include <chrono>
#include <poll.h>

// As poll() on one descriptor: 1 when it is ready, 0 when the time ran out,
// -1 on an error other than an interruption.
inline int PollWithin(pollfd* descriptor, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(descriptor, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}
