// SPDX-License-Identifier: MIT
// The box's text is UTF-16 units; Qt's is QString. One way across each
// direction, and positions as the int that Qt's accessibility and input
// method interfaces take; and which units are control characters.
#pragma once

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

inline std::u16string_view Units(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QString FromUnits(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Control characters: they have no glyph and take no room, and typing
// never inserts them.
inline bool Invisible(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit < 0xA0); }

// A position or count as an int: a text longer than INT_MAX units is told
// as INT_MAX.
inline int ClampedInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}
