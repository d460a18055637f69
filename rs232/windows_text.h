// SPDX-License-Identifier: MIT
// UTF-8, as the library speaks, to and from the UTF-16 of Windows' own calls.
#pragma once

#include <windows.h>

#include <string>

std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

// The system's words for an error code, such as "The system cannot find the file specified."
std::string SystemMessage(DWORD code);
// Words as FormatMessageW gives them, in UTF-8 without the line break at their end.
std::string MessageText(std::wstring message);
