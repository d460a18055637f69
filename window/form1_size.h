// SPDX-License-Identifier: MIT
// The size of the terminal's window, which others place beside theirs (the
// simulated board's demo): places are designed in twips, 1440 to the inch,
// so 15 to a pixel at 96 dpi.
#pragma once

constexpr int Pixels(int twips) { return twips / 15; }

// The window's client area, in twips.
constexpr int kClientWidth = 7665;
constexpr int kClientHeight = 6495;
