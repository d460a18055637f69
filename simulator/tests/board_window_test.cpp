// SPDX-License-Identifier: MIT
// The board's window after bytes arrive: its lamps as accessibility tools
// see them, the byte latched, and the log of what came and what went back.
#include "board_window.h"
#include "diagrams.h"
#include "lamp.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

class BoardWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowIsAFrameNamedByItsTitle()
    {
        // The device path given here is checked only in the "device" label; the window does not
        // need to open it for these tests.
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        window.show();
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(seen->role(), QAccessible::Window);
        QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("PICAXE + CD4094"));
    }

    void afterFortyFourTheLampsOfItsBitsAreOn()
    {
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        window.show();
        // With no rate of its own the session reads the byte as it was sent, whatever rate the
        // terminal sends at, so 44 at 1200 comes through unchanged.
        BoardSession session(std::nullopt, window);
        const unsigned char byte = 44;
        // arrived() takes the bytes, their count and the terminal's baud rate, and returns the
        // reply that goes back; 44 is 00101100 in binary.
        QCOMPARE(session.arrived(&byte, 1, 1200), std::string("44 = 00101100\r\n"));

        for (int q = 1; q <= 8; ++q) {
            auto* lamp = window.findChild<Lamp*>(QStringLiteral("Q%1").arg(q));
            QVERIFY(lamp);
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(lamp);
            QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("Q%1").arg(q));
            // Lamp Qn shows bit n-1: 44 = 32 + 8 + 4 sets bits 5, 3 and 2, so only Q6, Q4 and Q3
            // are lit.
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
        // The board listens at 2400 while the byte is sent at 1200, so the UART model gives 224
        // and then 134.
        QCOMPARE(session.arrived(&byte, 1, 1200), std::string("224 = 11100000\r\n134 = 10000110\r\n"));
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText(),
                 QStringLiteral("settings differ: the terminal sends 1200 baud, the board listens at 2400\n"
                                "received 224, answered \"224 = 11100000\"\n"
                                "received 134, answered \"134 = 10000110\""));
        // Once the rates agree, the same session passes the byte unchanged; the earlier mismatch
        // leaves nothing behind.
        QCOMPARE(session.arrived(&byte, 1, 2400), std::string("44 = 00101100\r\n"));
    }

    // The diagrams of the byte picked in the list, as accessibility tools
    // read them: a chart each, named, with the same story in words.
    void theDiagramsTellInWordsWhatTheyDraw()
    {
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        window.show();
        BoardSession session(2400, window);
        // The first 44 is garbled at 1200 and the second passes at 2400, giving one list row per
        // call to arrived().
        const unsigned char bytes[] = {44, 44};
        session.arrived(&bytes[0], 1, 1200);
        session.arrived(&bytes[1], 1, 2400);
        auto* arrivals = window.findChild<QListWidget*>(QStringLiteral("arrivals"));
        QCOMPARE(arrivals->count(), 2);
        QCOMPARE(arrivals->item(0)->text(), QStringLiteral("44 → 224, 134"));
        // The current row follows the latest arrival, so row 0 has to be picked before the
        // diagrams describe the garbled byte.
        QCOMPARE(arrivals->currentRow(), 1);
        arrivals->setCurrentRow(0);

        QAccessibleInterface* wire = QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QStringLiteral("wire")));
        QCOMPARE(wire->role(), QAccessible::Chart);
        QCOMPARE(wire->text(QAccessible::Name), QStringLiteral("On the wire"));
        // The second reception starts at bit time 5, where the sender's frame falls from its data
        // bit 3 to data bit 4.
        QCOMPARE(wire->text(QAccessible::Description),
                 QStringLiteral("sent at 1200 baud: start 0, bits 0 0 1 1 0 1 0 0, stop 1; sampled at 2400 baud: "
                                "0 0 0 0 0 1 1 1, latched 224; sampled again from the fall at bit time 5: "
                                "0 1 1 0 0 0 0 1, latched 134"));
        QAccessibleInterface* shift = QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QStringLiteral("register")));
        QCOMPARE(shift->role(), QAccessible::Chart);
        QCOMPARE(shift->text(QAccessible::Name), QStringLiteral("In the register"));
        // 134 is 10000110 when clocked most significant bit first; its set bits 1, 2 and 7 light
        // Q2, Q3 and Q8.
        QCOMPARE(shift->text(QAccessible::Description),
                 QStringLiteral("data 1 0 0 0 0 1 1 0 clocked in, most significant bit first, then the strobe: "
                                "Q1–Q8 0 1 1 0 0 0 0 1 (Q2 Q3 Q8 lit)"));
    }

    // A glyph may reach left of where its text starts (a negative left
    // bearing: italics, and the fonts Wine draws with); the headings and the
    // register's row names start far enough in that none is cut at the edge.
    void labelsKeepTheirFirstGlyphWhole_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("the application's") << QApplication::font();
        QFont italic(QStringLiteral("Liberation Serif"), 16);
        italic.setItalic(true);
        // Each row runs the test with one font, so the check also covers a face whose glyphs reach
        // left of their origin.
        QTest::newRow("an italic with negative bearings") << italic;
    }

    void labelsKeepTheirFirstGlyphWhole()
    {
        QFETCH(QFont, font);
        // The font is set before the window is built, so its labels take it when they are created.
        QApplication::setFont(font);
        BoardWindow window(QStringLiteral("/dev/pts/9"));
        QStringList headings;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // Only labels that have a buddy count as headings; the comparison at the end checks
            // that these are exactly the two chart headings.
            if (!label->buddy())
                continue;
            headings << label->text();
            // A negative bearing makes boundingRect().left() negative, and the label's indent has
            // to make up the difference.
            QVERIFY2(label->indent() + label->fontMetrics().boundingRect(label->text()).left() >= 0,
                     qPrintable(label->text()));
        }
        QCOMPARE(headings, (QStringList{QStringLiteral("On the wire"), QStringLiteral("In the register")}));
        const QFontMetrics metrics(font);
        for (const char* name : {"data", "clock", "strobe", "Q1", "Q8"})
            QVERIFY2(GlyphInset(font) + metrics.boundingRect(QString::fromLatin1(name)).left() >= 0, name);
        // The default font is put back for whatever runs after this row.
        QApplication::setFont(QFont());
    }
};

QTEST_MAIN(BoardWindowTest)
#include "board_window_test.moc"
