// SPDX-License-Identifier: MIT
// A recording stand-in for the RS232 library: every call is written to a log
// that the tests read, READBYTE gives what the tests queued, and OPENCOM gives
// the result the tests chose. The library's header declares each routine, so
// a routine here that differs from it fails to compile.
#include "RS232.h"

#include <cstdint>
#include <deque>
#include <string>

#define FAKE_API extern "C" RS232_API

namespace {

std::string calls;
std::deque<std::int16_t> waiting;
std::int16_t openResult = 1;
bool recording = true;

template <typename... Values>
void Record(const char* routine, Values... values)
{
    if (!recording)
        return;
    calls += routine;
    ((calls += ' ' + std::to_string(values)), ...);
    calls += '\n';
}

} // namespace

FAKE_API std::int16_t OPENCOM(std::int16_t port, std::int32_t baud, std::int16_t parity, std::int16_t dataBits,
                              std::int16_t stopBits, std::int16_t timeout, std::int16_t buffer)
{
    Record("OPENCOM", port, baud, parity, dataBits, stopBits, timeout, buffer);
    return openResult;
}
FAKE_API void CLOSECOM(std::int16_t port) { Record("CLOSECOM", port); }
FAKE_API void SENDBYTE(std::int16_t port, std::int16_t value) { Record("SENDBYTE", port, value); }
FAKE_API std::int16_t READBYTE(std::int16_t port)
{
    Record("READBYTE", port);
    if (waiting.empty())
        return -1;
    const std::int16_t value = waiting.front();
    waiting.pop_front();
    return value;
}
FAKE_API void DTR(std::int16_t port, std::int16_t on) { Record("DTR", port, on); }
FAKE_API void RTS(std::int16_t port, std::int16_t on) { Record("RTS", port, on); }
FAKE_API void TXD(std::int16_t port, std::int16_t on) { Record("TXD", port, on); }
FAKE_API std::int16_t CTS(std::int16_t port) { Record("CTS", port); return 1; }
FAKE_API std::int16_t DSR(std::int16_t port) { Record("DSR", port); return 1; }
FAKE_API std::int16_t RI(std::int16_t port) { Record("RI", port); return 1; }
FAKE_API std::int16_t DCD(std::int16_t port) { Record("DCD", port); return 1; }
FAKE_API std::int16_t INPUTS(std::int16_t port) { Record("INPUTS", port); return 240; }
FAKE_API void TIMEINIT() { Record("TIMEINIT"); }
FAKE_API std::int32_t TIMEREAD() { Record("TIMEREAD"); return 123456; }
FAKE_API void DELAY(std::int16_t milliseconds) { Record("DELAY", milliseconds); }
FAKE_API void REALTIME() { Record("REALTIME"); }
FAKE_API void NORMALTIME() { Record("NORMALTIME"); }

// The tests' handles on the fake.
FAKE_API const char* FAKE_CALLS() { return calls.c_str(); }
FAKE_API void FAKE_FORGET() { calls.clear(); }
FAKE_API void FAKE_SET_OPEN_RESULT(std::int16_t result) { openResult = result; }
FAKE_API void FAKE_QUEUE(std::int16_t value) { waiting.push_back(value); }
FAKE_API void FAKE_RECORD(int on) { recording = on != 0; }
