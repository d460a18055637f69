#include "fake_rs232_control.h"

#include <dlfcn.h>
#include <stdexcept>

namespace {

void* Loaded() { return ::dlopen(FAKE_RS232_PATH, RTLD_LAZY | RTLD_NOLOAD); }

template <typename Function>
Function Handle(const char* name)
{
    void* library = Loaded();
    if (!library)
        throw std::logic_error("the fake RS232 library is not loaded yet");
    auto function = reinterpret_cast<Function>(::dlsym(library, name));
    ::dlclose(library);
    return function;
}

} // namespace

namespace FakeRs232 {

bool IsLoaded()
{
    void* library = Loaded();
    if (library)
        ::dlclose(library);
    return library != nullptr;
}

std::string Calls() { return Handle<const char* (*)()>("FAKE_CALLS")(); }

void Forget() { Handle<void (*)()>("FAKE_FORGET")(); }

void SetOpenResult(std::int16_t result) { Handle<void (*)(std::int16_t)>("FAKE_SET_OPEN_RESULT")(result); }

void Queue(const std::vector<std::int16_t>& values)
{
    const auto queue = Handle<void (*)(std::int16_t)>("FAKE_QUEUE");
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
