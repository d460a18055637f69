// SPDX-License-Identifier: MIT
// The tests' side of the recording RS232 stand-in, reached in the loaded
// library itself, so the tests never load it before the program does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FakeRs232 {

// True once the program has loaded the fake library.
bool IsLoaded();

// The calls since the last Forget, one line each: "OPENCOM 1 1200 0 8 0 100 1".
std::string Calls();
// Forgetting and choosing the open result do nothing before the program
// loads the fake, which then starts with no calls and an open result of 1.
void Forget();
void SetOpenResult(std::int16_t result);

// Stops (and starts again) the log, so that a benchmark measures the window, not the log.
void Record(bool on);

// Values that READBYTE gives, in order, before its -1.
void Queue(const std::vector<std::int16_t>& values);
void QueueBytes(const std::string& bytes);

} // namespace FakeRs232
