// SPDX-License-Identifier: MIT
// What the application needs before the window is made.
#pragma once

class QApplication;

// The terminal's text is plain single-byte text that needs no shaping, and
// shaping every visible line costs most of a repaint of the receive box; the
// default font skips it (its face and size stay the system's).
void PrepareApplication(QApplication& application);
