// SPDX-License-Identifier: MIT
// The clock and priority routines: TIMEINIT, TIMEREAD, DELAY, REALTIME and
// NORMALTIME. They touch no port.
#include "RS232.h"
#include "thread_priority.h"

#include <chrono>
#include <limits>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// When TIMEINIT was last called; empty before.
std::optional<Clock::time_point> started;

bool realtime = false;
int priorityBeforeRealtime = 0;

} // namespace

extern "C" {

void TIMEINIT(void) { started = Clock::now(); }

int32_t TIMEREAD(void)
{
    if (!started)
        return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *started).count();
    return elapsed > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(elapsed);
}

void DELAY(int16_t milliseconds)
{
    if (milliseconds > 0)
        SleepMilliseconds(milliseconds);
}

void REALTIME(void)
{
    if (!realtime)
        priorityBeforeRealtime = CurrentPriority();
    RaisePriority(priorityBeforeRealtime);
    realtime = true;
}

void NORMALTIME(void)
{
    if (!realtime)
        return;
    SetPriority(priorityBeforeRealtime);
    realtime = false;
}

} // extern "C"
