// SPDX-License-Identifier: MIT
#include "loaded_fake.h"

#include <windows.h>

void* LoadedFakeRoutine(const char* name)
{
    // Takes no reference: the program's own load keeps the library in place.
    const HMODULE library = ::GetModuleHandleA(FAKE_RS232_NAME);
    if (!library)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(library, name));
}
