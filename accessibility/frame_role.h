// SPDX-License-Identifier: MIT
// A program's own top-level windows as a screen reader should meet them:
// with the role of a frame (QAccessible::Window) and their title as their
// name, so that it announces them when they come up or take the focus. Qt
// gives a plain QWidget that is a window the role of a client area.
#pragma once

// Installs, once, the accessibility factory that gives every top-level
// plain widget of the program the role of a frame.
void AnnounceWindowsAsFrames();
