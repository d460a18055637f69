// SPDX-License-Identifier: MIT
#include "languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Loads the first of the files that fits the user's language; false when none does.
bool Install(QCoreApplication& application, const QString& name, const QStringList& folders)
{
    auto* translator = new QTranslator(&application);
    for (const QString& folder : folders) {
        if (translator->load(QLocale::system(), name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace

void InstallTranslations(QCoreApplication& application, const QString& program)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // Qt's own only where ours exist: a desktop in a language we do not
    // speak keeps one language, English, in the whole window.
    if (Install(application, program,
                {programFolder.filePath(QStringLiteral("translations")),
                 programFolder.filePath(QStringLiteral("../share/picaxe-terminal/translations"))}))
        Install(application, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
}
