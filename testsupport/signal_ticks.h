// SPDX-License-Identifier: MIT
// A timer's signal at a steady pace for as long as it lives, as a program
// with timers or children gets them: SIGALRM, without SA_RESTART, so that
// each interrupts whatever wait the program is in. Linux only.
#pragma once

#include <chrono>
#include <csignal>
#include <sys/time.h>

class SignalTicks {
public:
    explicit SignalTicks(std::chrono::milliseconds every)
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, &before_);
        const long micros = static_cast<long>(std::chrono::microseconds(every).count());
        itimerval pace{{micros / 1000000, micros % 1000000}, {micros / 1000000, micros % 1000000}};
        ::setitimer(ITIMER_REAL, &pace, nullptr);
    }

    ~SignalTicks()
    {
        itimerval stop{};
        ::setitimer(ITIMER_REAL, &stop, nullptr);
        ::sigaction(SIGALRM, &before_, nullptr);
    }

    SignalTicks(const SignalTicks&) = delete;
    SignalTicks& operator=(const SignalTicks&) = delete;

private:
    struct sigaction before_ {};
};
