// SPDX-License-Identifier: MIT
#include "loaded_fake.h"

#include <dlfcn.h>

void* LoadedFakeRoutine(const char* name)
{
    void* library = ::dlopen(FAKE_RS232_PATH, RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void* routine = ::dlsym(library, name);
    // The program's own load keeps the library, and so the routine, in place.
    ::dlclose(library);
    return routine;
}
