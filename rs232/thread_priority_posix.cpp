// SPDX-License-Identifier: MIT
#include "thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <time.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

id_t CallingThread()
{
    // On Linux a nice value belongs to a thread, named by its id.
    return static_cast<id_t>(::syscall(SYS_gettid));
}

} // namespace

void SleepMilliseconds(int milliseconds)
{
    timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short and the rest is slept; any other failure
    // would fail again at once.
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

int CurrentPriority() { return ::getpriority(PRIO_PROCESS, CallingThread()); }

void RaisePriority(int from)
{
    for (int nice = -20; nice < from; ++nice) {
        if (::setpriority(PRIO_PROCESS, CallingThread(), nice) == 0)
            break;
    }
}

void SetPriority(int priority) { ::setpriority(PRIO_PROCESS, CallingThread(), priority); }
