// SPDX-License-Identifier: MIT
// What Label1's tooltip and Combo1's items say, with the real library on
// pseudo-terminals: why an open failed, which device is open with which
// settings, that the device went away, and which device each COMn is. Run
// under a Czech locale and under C: each text in the user's language, as
// are the board's log and Qt's own menu in the boxes.
#include "Form1.h"
#include "Module1.h"
#include "pseudo_terminal.h"
#include "start_up.h"
#include "window_driver.h"

#include "board_window.h"
#include "languages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

class ToolTipsTest : public QObject, private WindowDriver {
    Q_OBJECT

private:
    // Destroyed first in cleanup, while the pseudo-terminal it may still hold open exists.
    std::unique_ptr<Form1> form;
    std::unique_ptr<PseudoTerminal> cable;
    // Made after the cable and before the form in init, and released between them in cleanup.
    std::unique_ptr<CapturedStandardError> standardError;

    // The path of this test's pseudo-terminal, such as /dev/pts/3; init has already pointed
    // RS232_COM1 at it.
    QString device() const { return QString::fromStdString(cable->device()); }

    // Builds the object name from the number, so 6 reaches "Combo6", and puts the text in that
    // list's edit field.
    void setList(int number, const QString& text)
    {
        auto* list = control<QComboBox>(QByteArray("Combo" + QByteArray::number(number)).constData());
        list->setEditText(text);
    }

    // Label1's tooltip is where the window tells the outcome of an open and the state of the port.
    QString toolTip() const { return control<QLabel>("Label1")->toolTip(); }

    // The text for the user's language: Czech, or English for any other.
    static QString InLanguage(const QString& english, const QString& czech)
    {
        // Goes by the system locale's language, the same one the translations installed in
        // initTestCase were chosen for.
        return QLocale::system().language() == QLocale::Czech ? czech : english;
    }

private slots:
    // Both catalogs go in before any window is made, so the terminal's texts and the board's log
    // come out in the same language.
    void initTestCase()
    {
        PrepareApplication(*qApp);
        InstallTranslations(*qApp, QStringLiteral("picaxe-terminal"));
        InstallTranslations(*qApp, QStringLiteral("picaxe-board"));
        // Run as the Czech round, it must be one.
        if (qgetenv("LANG").startsWith("cs"))
            QCOMPARE(QLocale::system().language(), QLocale::Czech);
    }

    // The cable and RS232_COM1 come first, so the device already exists and is named when the form
    // is built.
    void init()
    {
        cable = std::make_unique<PseudoTerminal>();
        cable->becomePort(1);
        standardError = std::make_unique<CapturedStandardError>();
        form = std::make_unique<Form1>();
        window = form.get();
        form->show();
    }

    // Reverse order of init: the form goes before the cable, so it never outlives the device
    // behind COM1.
    void cleanup()
    {
        form.reset();
        standardError.reset();
        cable.reset();
    }

    // list1, list3 and list6 go into Combo1, Combo3 and Combo6; held makes port 2 take the device
    // first; a non-empty device replaces RS232_COM1; toolTip and czech hold %1 for the device and
    // %2 for this process's id.
    void afterAnOpen_data()
    {
        QTest::addColumn<QString>("list1");
        QTest::addColumn<QString>("list3");
        QTest::addColumn<QString>("list6");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("czech");
        // The holder is port 2 of this program; where its lock file lies is the system's.
        QTest::newRow("success") << "1 COM1" << "0 no parity" << "1 buffer" << false << ""
                                 << "COM1: %1, 1200 baud, 8 data bits, no parity, 1 stop bit"
                                 << "COM1: %1, 1200 Bd, 8 datových bitů, bez parity, 1 stop bit";
        // RS232_COM1 points at a path that does not exist, and %1 becomes that path.
        QTest::newRow("no such device") << "1 COM1" << "0 no parity" << "1 buffer" << false
                                        << "/dev/no-such-serial-device"
                                        << "COM1 (%1): the device does not exist; is the cable plugged in?"
                                        << "COM1 (%1): zařízení neexistuje; je kabel zapojený?";
        // Only the text up to "(" is fixed, since what follows names where the system keeps the
        // lock file.
        QTest::newRow("busy") << "1 COM1" << "0 no parity" << "1 buffer" << true << ""
                              << "COM1 (%1): the port is busy: program %2 has it locked ("
                              << "COM1 (%1): port je obsazený: zamkl ho program %2 (";
        // The pseudo-terminal keeps 8 data bits, no parity, 1 stop bit, so asking for odd parity
        // from Combo3 is turned down and both settings are named.
        QTest::newRow("refused settings") << "1 COM1" << "1 odd" << "1 buffer" << false << ""
                                          << "COM1 (%1): refuses these line settings: it runs at 8 data bits, no parity, "
                                             "1 stop bit; asked 8 data bits, odd parity, 1 stop bit"
                                          << "COM1 (%1): odmítá toto nastavení linky: běží s 8 datovými bity, bez parity, "
                                             "1 stop bit; požadováno 8 datových bitů, lichá parita, 1 stop bit";
        // 8 And 7 is 0, which is no port, so the text asks for COM1 to COM7.
        QTest::newRow("port 0") << "8 COM8" << "0 no parity" << "1 buffer" << false << ""
                                << "The port \"8 COM8\" names no port: the port is its number And 7, which is 0. "
                                   "Pick COM1 to COM7."
                                << "V seznamu „port“ je „8 COM8“: to není žádný port, port je jeho číslo And 7, a to "
                                   "je 0. Vyberte COM1 až COM7.";
        // 100000 lies beyond the 16-bit range that the text names, -32768 to 32767.
        QTest::newRow("setting too wide") << "1 COM1" << "0 no parity" << "100000 buf" << false << ""
                                          << "The buffer number \"100000 buf\" does not fit: it must lie within "
                                             "-32768 to 32767."
                                          << "V seznamu „velikost bufferu“ je „100000 buf“: to se nevejde, musí to být "
                                             "od -32768 do 32767.";
    }

    void afterAnOpen()
    {
        QFETCH(QString, list1);
        QFETCH(QString, list3);
        QFETCH(QString, list6);
        QFETCH(bool, held);
        QFETCH(QString, device);
        QFETCH(QString, toolTip);
        QFETCH(QString, czech);
        // From here on toolTip holds the text in the user's language.
        toolTip = InLanguage(toolTip, czech);
        // The variable set here lasts past this row, but the next row's init calls becomePort(1),
        // which sets it again.
        if (!device.isEmpty())
            qputenv("RS232_COM1", device.toLocal8Bit());
        else
            device = this->device();
        // Another holder of the device: port 2 of the same library.
        if (held) {
            // Port 2 now names the same device as port 1, and opening it first makes this process
            // the holder that port 1 will find.
            cable->becomePort(2);
            QCOMPARE(Module1::OPENCOM(2, 1200, 0, 8, 0, 100, 1), std::int16_t(1));
        }
        setList(1, list1);
        setList(3, list3);
        setList(6, list6);
        click("Command1");
        if (held) {
            // %2 is this process's id, since port 2 belongs to this same program; only the start
            // is compared.
            const QString start = toolTip.arg(device).arg(QCoreApplication::applicationPid());
            QVERIFY2(this->toolTip().startsWith(start), qPrintable(this->toolTip()));
            // Frees the device so the next row finds it free again.
            Module1::CLOSECOM(2);
        } else {
            // Rows whose text has no %1 are compared as written, since arg on a string with no
            // place marker makes Qt print a warning.
            QCOMPARE(this->toolTip(), toolTip.contains(QLatin1String("%1")) ? toolTip.arg(device) : toolTip);
        }
    }

    void aPulledCableIsToldAtTheNextTick()
    {
        click("Command1");
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        // With the port open, one tick puts the open device and its settings into the tooltip.
        tick();
        QVERIFY(toolTip().startsWith(QStringLiteral("COM1: ")));
        // Closing the far end is what the device end sees as a pulled cable.
        cable->hangUp();
        tick();
        QCOMPARE(toolTip(), InLanguage(QStringLiteral("COM1 (%1): the device went away (cable pulled?); receiving "
                                                      "stopped, open the port again when it is back. Plug the cable "
                                                      "back in and click \"Otevřít COM\"."),
                                       QStringLiteral("COM1 (%1): zařízení zmizelo (vytažený kabel?); příjem se "
                                                      "zastavil, až bude zpět, otevřete port znovu. Zapojte kabel zpět "
                                                      "a klikněte na „Otevřít COM“."))
                                .arg(device()));
        // The label still reads "COM open": the loss of the device is told in the tooltip alone.
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
    }

    void eachPortItemNamesItsDeviceWhenTheListOpens()
    {
        // Item 1 is COM2; the missing path must come back with a note that it does not exist.
        qputenv("RS232_COM2", "/dev/no-such-serial-device");
        auto* combo1 = control<QComboBox>("Combo1");
        // Opening the list is what makes the items read their devices.
        combo1->showPopup();
        QCOMPARE(combo1->itemData(0, Qt::ToolTipRole).toString(), device());
        QCOMPARE(combo1->itemData(1, Qt::ToolTipRole).toString(),
                 InLanguage(QStringLiteral("/dev/no-such-serial-device, which does not exist"),
                            QStringLiteral("/dev/no-such-serial-device, které neexistuje")));
        combo1->hidePopup();

        // Read again each time it opens.
        PseudoTerminal other;
        // Points RS232_COM2 at a real device, so the second opening must show this new path in
        // place of the missing one.
        other.becomePort(2);
        combo1->showPopup();
        QCOMPARE(combo1->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(other.device()));
        combo1->hidePopup();
        // Removed so no later test finds COM2 set; other closes when the test returns.
        qunsetenv("RS232_COM2");
    }

    void theBoardsLogIsInTheUsersLanguage()
    {
        BoardWindow board(QStringLiteral("/dev/pts/9"));
        // The board listens at 2400 while the byte arrives at 1200, so the log's first line must
        // report the mismatch.
        BoardSession session(2400, board);
        const unsigned char byte = 44;
        session.arrived(&byte, 1, 1200);
        // value() gives an empty string for a missing line, so a short log fails the compare and
        // is not read past its end.
        const QStringList log = board.findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(log.value(0), InLanguage(QStringLiteral("settings differ: the terminal sends 1200 baud, the board listens at 2400"),
                                          QStringLiteral("nastavení se liší: terminál posílá 1200 Bd, deska poslouchá na 2400")));
        QCOMPARE(log.value(1), InLanguage(QStringLiteral("received 224, answered \"224 = 11100000\""),
                                          QStringLiteral("přijato 224, odpověď „224 = 11100000“")));
    }

    // Qt's own words in the boxes' context menu come from Qt's translation.
    void theBoxesContextMenuIsInTheUsersLanguage()
    {
        // A scroll area takes its mouse events on the viewport, so the context menu event goes
        // there.
        QWidget* box = control<QAbstractScrollArea>("Text4")->viewport();
        QStringList shown;
        // Queued before the event, this runs inside the menu's own loop while the menu is up;
        // closing the menu lets sendEvent return.
        QTimer::singleShot(0, this, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    shown << action->text();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        // On failure the message shows every item the menu held, joined by '|'.
        QVERIFY2(shown.contains(InLanguage(QStringLiteral("&Copy"), QStringLiteral("&Kopírovat"))), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(InLanguage(QStringLiteral("Select All"), QStringLiteral("Vybrat vše"))));
    }
};

// Creates the QApplication the form needs, then runs each slot in order.
QTEST_MAIN(ToolTipsTest)
#include "tooltips_test.moc"
