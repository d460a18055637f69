// SPDX-License-Identifier: MIT
#include "Form1.h"
#include "pseudo_terminal.h"
#include "start_up.h"
#include "window_driver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// User plus system processor time of this process, in seconds.
double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// Drives Form1 through WindowDriver against a pseudo-terminal that hangs up and is then replaced.
class CablePulledTest : public QObject, private WindowDriver {
    Q_OBJECT

private:
    Form1 form;

private slots:
    void initTestCase()
    {
        PrepareApplication(*qApp);
        // WindowDriver's helpers (click, control, received, typeLine) act on this window.
        window = &form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    void theWindowSurvivesTheDeviceVanishingAndOpensItWhenBack()
    {
        auto cable = std::make_unique<PseudoTerminal>();
        // The terminal is made port 1 before Command1 opens it.
        cable->becomePort(1);
        click("Command1");
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        cable->write("abc\r");
        QTRY_COMPARE(received(), QStringLiteral("abc\r\n"));

        // Capture starts here, so the single line counted later is the hang-up message.
        CapturedStandardError standardError;
        cable->write("def");
        // The wait lets "def" be read before the hang-up.
        QTest::qWait(200);
        cable->hangUp();
        QTRY_VERIFY(standardError.said().contains(QStringLiteral("went away")));
        QTRY_COMPARE(received(), QStringLiteral("abc\r\ndef"));

        const double before = ProcessorSeconds();
        QTest::qWait(1000);
        const double spent = ProcessorSeconds() - before;
        // Less than half a second of processor time in one second shows the window is not busy
        // looping on the vanished device.
        QVERIFY2(spent < 0.5, qPrintable(QStringLiteral("%1 s of processor in a second after the device went").arg(spent)));

        typeLine(QStringLiteral("44"));
        QTest::qWait(250);
        QCOMPARE(received(), QStringLiteral("abc\r\ndef"));
        // Typing after the hang-up adds no second error line and receives nothing.
        QCOMPARE(standardError.said().count(QLatin1Char('\n')), 1);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));

        // The old terminal is destroyed before a new one becomes port 1.
        cable.reset();
        PseudoTerminal back;
        back.becomePort(1);
        click("Command1");
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        back.write("x\r");
        QTRY_COMPARE(received(), QStringLiteral("abc\r\ndefx\r\n"));
        typeLine(QStringLiteral("55"));
        // Typing "55" sends the single byte 55.
        QCOMPARE(back.read(1, std::chrono::milliseconds(2000)), std::vector<unsigned char>{55});
    }
};

QTEST_MAIN(CablePulledTest)
#include "cable_pulled_test.moc"
