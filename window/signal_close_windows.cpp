// SPDX-License-Identifier: MIT
// Windows ends a program by closing its windows, which runs the unload
// handling already; there are no signals to watch.
#include "signal_close.h"

void CloseOnSignals(QWidget*) {}
