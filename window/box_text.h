// SPDX-License-Identifier: MIT
// The text of a multi-line box as the handlers see it: line ends CR LF.
#pragma once

#include "text_view.h"

#include <QString>
#include <string_view>

inline QString BoxText(const TextView* box) { return box->text(); }

// A QString seen as UTF-16 for the plain C++ rules.
inline std::u16string_view Utf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
