// SPDX-License-Identifier: MIT
// The programs' own words and Qt's in the user's language. The words in the
// code are English; a translation <program>_<language>.qm beside the program
// (in translations/, as the build leaves it) or in the installation's
// share/picaxe-terminal/translations replaces them, and Qt's own
// qtbase_<language>.qm does the same for its menus and dialogs. Without a
// translation for the language, everything stays English.
#pragma once

#include <QString>

class QCoreApplication;

void InstallTranslations(QCoreApplication& application, const QString& program);
