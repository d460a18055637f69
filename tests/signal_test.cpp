// SPDX-License-Identifier: MIT
// A program ended by SIGTERM, SIGHUP or SIGINT closes its port as closing its
// window does: it exits with status 0, its lock file is gone, and the device
// opens again at once. The test runs the window in a child process of its
// own (this program again, with --child), which opens COM1 on a
// pseudo-terminal and waits.
#include "Form1.h"
#include "Module1.h"
#include "pseudo_terminal.h"
#include "signal_close.h"
#include "start_up.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

int RunChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    Form1 form;
    CloseOnSignals(&form);
    form.show();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    std::printf("%s\n", qPrintable(form.findChild<QLabel*>(QStringLiteral("Label1"))->text()));
    std::fflush(stdout);
    return application.exec();
}

// The lock files that serial programs agree on, for the device.
QStringList LockFiles(const std::string& device)
{
    QString name = QString::fromStdString(device).mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList found;
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
        const QString path = QDir(QString::fromLatin1(folder)).filePath(QStringLiteral("LCK..") + name);
        if (QFileInfo::exists(path))
            found << path;
    }
    return found;
}

} // namespace

class SignalTest : public QObject {
    Q_OBJECT

private slots:
    void aSignalEndsTheProgramAsClosingTheWindowDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void aSignalEndsTheProgramAsClosingTheWindowDoes()
    {
        QFETCH(int, signal);
        PseudoTerminal cable;
        cable.becomePort(1);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("COM open"));
        QCOMPARE(LockFiles(cable.device()).size(), 1);

        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(LockFiles(cable.device()), QStringList());

        QCOMPARE(Module1::OPENCOM(1, 1200, 0, 8, 0, 100, 1), std::int16_t(1));
        Module1::CLOSECOM(1);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return RunChild(argc, argv);
    QCoreApplication application(argc, argv);
    SignalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "signal_test.moc"
