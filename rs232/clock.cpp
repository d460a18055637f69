// The clock and priority routines: TIMEINIT, TIMEREAD, DELAY, REALTIME and
// NORMALTIME. They touch no port.
#include "RS232.h"

#include <QElapsedTimer>

#include <cerrno>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <time.h>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif
#endif

namespace {

QElapsedTimer& Clock()
{
    static QElapsedTimer clock;
    return clock;
}

bool realtime = false;

#ifdef Q_OS_WIN
int priorityBeforeRealtime = THREAD_PRIORITY_NORMAL;
#else
int priorityBeforeRealtime = 0;

id_t CallingThread()
{
#ifdef Q_OS_LINUX
    // On Linux a nice value belongs to a thread, named by its id.
    return static_cast<id_t>(::syscall(SYS_gettid));
#else
    return 0;
#endif
}
#endif

} // namespace

extern "C" {

void TIMEINIT(void) { Clock().start(); }

int32_t TIMEREAD(void)
{
    if (!Clock().isValid())
        return 0;
    const qint64 elapsed = Clock().elapsed();
    return elapsed > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(elapsed);
}

void DELAY(int16_t milliseconds)
{
    if (milliseconds <= 0)
        return;
#ifdef Q_OS_WIN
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
#ifdef Q_OS_WIN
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
#ifdef Q_OS_WIN
    ::SetThreadPriority(::GetCurrentThread(), priorityBeforeRealtime);
#else
    ::setpriority(PRIO_PROCESS, CallingThread(), priorityBeforeRealtime);
#endif
    realtime = false;
}

} // extern "C"
