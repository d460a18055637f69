// SPDX-License-Identifier: MIT
// A received byte as the system's ANSI code page reads it: Windows-1250 on a
// Czech Windows, Windows-1252 on an English one.
#include "convert.h"

#include <windows.h>

std::optional<char16_t> CharFromByte(int value)
{
    if (value < 0 || value > 255)
        return std::nullopt;
    const char byte = static_cast<char>(value);
    wchar_t wide = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) != 1)
        return static_cast<char16_t>(value);
    return static_cast<char16_t>(wide);
}
