// The text of a multi-line box as the handlers see it: line ends CR LF.
// Qt keeps paragraph separators inside, so this is the one place they turn
// into CR LF.
#pragma once

#include <QString>
#include <string_view>

class QPlainTextEdit;

QString BoxText(const QPlainTextEdit* box);

// A QString seen as UTF-16 for the plain C++ rules.
inline std::u16string_view Utf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
