// SPDX-License-Identifier: MIT
// Sleeping and the calling thread's scheduling priority, as each system has
// them: thread_priority_posix.cpp (nice values), thread_priority_windows.cpp
// (thread priorities).
#pragma once

// Sleeps the whole time, even when a signal cuts the sleep short.
void SleepMilliseconds(int milliseconds);

// The calling thread's priority, in the system's own numbers.
int CurrentPriority();
// Raises the calling thread's priority above the given one as far as the
// program may; where it may not, nothing changes.
void RaisePriority(int from);
void SetPriority(int priority);
