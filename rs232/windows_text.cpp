// SPDX-License-Identifier: MIT
#include "windows_text.h"

std::wstring Wide(const std::string& text)
{
    // The first call, with no buffer, gives the UTF-16 length, and the second fills a string of
    // exactly that size; because the size is given, no terminator is counted or written, and an
    // empty text gives an empty result.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    // The same two passes as Wide, the other way.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // through the pointer's address, hence the cast; LocalFree below releases it.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code with no system text becomes, for example, "error 1234".
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    ::LocalFree(text);
    return MessageText(std::move(message));
}

std::string MessageText(std::wstring message)
{
    // FormatMessageW ends its text with a line break, trimmed here with any trailing spaces.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return Utf8(message);
}
