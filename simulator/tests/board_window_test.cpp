// The board's window after bytes arrive: its lamps as accessibility tools
// see them, the byte latched, and the log of what came and what went back.
#include "board_window.h"
#include "lamp.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

class BoardWindowTest : public QObject {
    Q_OBJECT

private slots:
    void afterFortyFourTheLampsOfItsBitsAreOn()
    {
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        window.show();
        BoardSession session(std::nullopt, window);
        const unsigned char byte = 44;
        QCOMPARE(session.arrived(&byte, 1, 1200), std::string("44 = 00101100\r\n"));

        for (int q = 1; q <= 8; ++q) {
            auto* lamp = window.findChild<Lamp*>(QStringLiteral("Q%1").arg(q));
            QVERIFY(lamp);
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(lamp);
            QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("Q%1").arg(q));
            const bool on = q == 3 || q == 4 || q == 6;
            QCOMPARE(seen->state().checked, on);
            QCOMPARE(seen->text(QAccessible::Value), on ? QStringLiteral("on") : QStringLiteral("off"));
        }
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("latched"))->text(), QStringLiteral("Latched: 44 = 00101100"));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("device"))->text().contains(QStringLiteral("/dev/pts/9")));
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText(),
                 QStringLiteral("received 44, answered \"44 = 00101100\""));
    }

    // Listening at 2400, a byte sent at 1200 arrives as two wrong ones.
    void aWrongRateGarblesAndTheLogSaysWhy()
    {
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        BoardSession session(2400, window);
        const unsigned char byte = 44;
        QCOMPARE(session.arrived(&byte, 1, 1200), std::string("224 = 11100000\r\n134 = 10000110\r\n"));
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText(),
                 QStringLiteral("settings differ: the terminal sends 1200 baud, the board listens at 2400\n"
                                "received 224, answered \"224 = 11100000\"\n"
                                "received 134, answered \"134 = 10000110\""));
        QCOMPARE(session.arrived(&byte, 1, 2400), std::string("44 = 00101100\r\n"));
    }
};

QTEST_MAIN(BoardWindowTest)
#include "board_window_test.moc"
