// SPDX-License-Identifier: MIT
// The recording RS232 stand-in as the program loaded it, reached without
// loading it: each system's own way of finding a loaded library.
#pragma once

// The named routine of the loaded fake, or null while the program has not
// loaded it.
void* LoadedFakeRoutine(const char* name);
