// SPDX-License-Identifier: MIT
#include "thread_priority.h"

#include <windows.h>

// Sleep is not cut short by signals, so one call sleeps the whole time.
void SleepMilliseconds(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

int CurrentPriority() { return ::GetThreadPriority(::GetCurrentThread()); }

// The given priority goes unused; the thread is asked for the highest in its class, and a refusal
// leaves it as it was.
void RaisePriority(int) { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }

void SetPriority(int priority) { ::SetThreadPriority(::GetCurrentThread(), priority); }
