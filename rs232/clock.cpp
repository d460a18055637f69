// SPDX-License-Identifier: MIT
// The clock and priority routines: TIMEINIT, TIMEREAD, DELAY, REALTIME and
// NORMALTIME. They touch no port.
#include "RS232.h"

#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <time.h>
#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

// When TIMEINIT was last called; empty before.
std::optional<Clock::time_point> started;

bool realtime = false;

#ifdef _WIN32
int priorityBeforeRealtime = THREAD_PRIORITY_NORMAL;
#else
int priorityBeforeRealtime = 0;

id_t CallingThread()
{
#ifdef __linux__
    // On Linux a nice value belongs to a thread, named by its id.
    return static_cast<id_t>(::syscall(SYS_gettid));
#else
    return 0;
#endif
}
#endif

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
    if (milliseconds <= 0)
        return;
#ifdef _WIN32
    ::Sleep(static_cast<DWORD>(milliseconds));
#else
    timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short and the rest is slept; any other failure
    // would fail again at once.
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
#endif
}

void REALTIME(void)
{
#ifdef _WIN32
    if (!realtime)
        priorityBeforeRealtime = ::GetThreadPriority(::GetCurrentThread());
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
#else
    if (!realtime)
        priorityBeforeRealtime = ::getpriority(PRIO_PROCESS, CallingThread());
    for (int nice = -20; nice < priorityBeforeRealtime; ++nice) {
        if (::setpriority(PRIO_PROCESS, CallingThread(), nice) == 0)
            break;
    }
#endif
    realtime = true;
}

void NORMALTIME(void)
{
    if (!realtime)
        return;
#ifdef _WIN32
    ::SetThreadPriority(::GetCurrentThread(), priorityBeforeRealtime);
#else
    ::setpriority(PRIO_PROCESS, CallingThread(), priorityBeforeRealtime);
#endif
    realtime = false;
}

} // extern "C"
