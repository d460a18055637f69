// SPDX-License-Identifier: MIT
// A signal that ends the program (SIGTERM, SIGHUP at logout, SIGINT from
// Ctrl+C) ends it as closing its window does: the window's close handling
// closes the port, so that no lock stays behind for the next user, and the
// program ends with status 0. The signal is only noted in its handler; the
// event loop does the rest. On systems without these signals nothing is done.
#pragma once

class QWidget;

void CloseOnSignals(QWidget* window);
