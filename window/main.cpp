// SPDX-License-Identifier: MIT
#include "Form1.h"
#include "languages.h"
#include "signal_close.h"
#include "start_up.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    InstallTranslations(application, QStringLiteral("picaxe-terminal"));
    Form1 form;
    CloseOnSignals(&form);
    form.show();
    // Runs the event loop. Command3 leaves it at once with exit code 0, without closing the
    // window.
    return application.exec();
}
