// SPDX-License-Identifier: MIT
#include "fake_rs232_control.h"

#include "loaded_fake.h"

#include <stdexcept>

namespace {

// The routine of the loaded fake; null while the program has not loaded it,
// when the fake is in its first state anyway.
template <typename Function>
Function Handle(const char* name)
{
    // Null from LoadedFakeRoutine stays null, which every caller below tests before calling.
    return reinterpret_cast<Function>(LoadedFakeRoutine(name));
}

template <typename Function, typename... Arguments>
void CallIfLoaded(const char* name, Arguments... arguments)
{
    // Before the program loads the fake, this does nothing, leaving the fake to start in its first
    // state.
    if (const auto function = Handle<Function>(name))
        function(arguments...);
}

} // namespace

namespace FakeRs232 {

// FAKE_CALLS serves as the probe, since every loaded fake has it.
bool IsLoaded() { return LoadedFakeRoutine("FAKE_CALLS") != nullptr; }

std::string Calls()
{
    const auto calls = Handle<const char* (*)()>("FAKE_CALLS");
    // An empty log before the load.
    return calls ? calls() : std::string();
}

void Forget() { CallIfLoaded<void (*)()>("FAKE_FORGET"); }

void SetOpenResult(std::int16_t result) { CallIfLoaded<void (*)(std::int16_t)>("FAKE_SET_OPEN_RESULT", result); }

// The fake's FAKE_RECORD takes an int, so the bool goes as 1 or 0.
void Record(bool on) { CallIfLoaded<void (*)(int)>("FAKE_RECORD", on ? 1 : 0); }

void Queue(const std::vector<std::int16_t>& values)
{
    const auto queue = Handle<void (*)(std::int16_t)>("FAKE_QUEUE");
    // Throws and does not drop them, since bytes queued before the load would be lost without a
    // trace.
    if (!queue)
        throw std::logic_error("bytes queued before the program loaded the fake RS232 library");
    for (const std::int16_t value : values)
        queue(value);
}

void QueueBytes(const std::string& bytes)
{
    std::vector<std::int16_t> values;
    for (const char byte : bytes)
        values.push_back(static_cast<unsigned char>(byte));
    Queue(values);
}

} // namespace FakeRs232
