// SPDX-License-Identifier: MIT
#include "Form1.h"
#include "Module1.h"
#include "convert.h"
#include "fake_rs232_control.h"
#include "key_steps.h"
#include "window_driver.h"
#include "program_end.h"
#include "start_up.h"
#include "text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The fake library's call log as text: one call per line, each ending with a line end.
QString Calls() { return QString::fromStdString(FakeRs232::Calls()); }

// The calls of one routine only, one line each.
QString CallsOf(const QString& routine)
{
    // Matching the routine name plus a space keeps one routine from matching a longer name that
    // starts with it.
    QStringList kept;
    for (const QString& line : Calls().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(routine + QLatin1Char(' ')))
            kept << line;
    }
    // Joined without a final line end, so a single call compares equal to e.g. "SENDBYTE 0 44" and
    // no calls give an empty string.
    return kept.join(QLatin1Char('\n'));
}

// Counts the paint events that reach the filtered object and lets each one through by returning
// false.
class CountPaints : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// Every slot works on a new Form1 made in init() and destroyed in cleanup(); setting window points
// the inherited WindowDriver helpers at that form.
class Form1Test : public QObject, private WindowDriver {
    Q_OBJECT

private:
    std::unique_ptr<Form1> form;

    QComboBox* list(int number) const
    {
        // Combo1 to Combo6 are found by object name, so number runs from 1 to 6.
        return control<QComboBox>(QByteArray("Combo" + QByteArray::number(number)).constData());
    }

    void typeInto(QComboBox* box, const QString& text)
    {
        box->lineEdit()->setFocus();
        // Ctrl+A and Delete empty the edit line first, so the typed text replaces the list's whole
        // text.
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }

    void openPort(const QString& port, std::int16_t result = 1)
    {
        // The result is set before the click and reset to 1 after it, so later opens in the same
        // test succeed unless a test asks otherwise.
        FakeRs232::SetOpenResult(result);
        typeInto(list(1), port);
        click("Command1");
        FakeRs232::SetOpenResult(1);
    }

    // Opens each port in turn; "fail" stands for an open that fails.
    void openPorts(const QStringList& ports)
    {
        for (const QString& port : ports)
            port == QLatin1String("fail") ? openPort("5", 0) : openPort(port);
        // Drops the calls made while opening, so that a test sees only what follows.
        FakeRs232::Forget();
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // The offscreen platform finds fonts only in its folder, which has no
        // Arial: Arial is Liberation Sans there, as fontconfig makes it on
        // Linux and Wine's font replacements on its desktop.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#endif
        PrepareApplication(*qApp);
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        // A new window for each slot, so no text, port or focus carries over from an earlier test.
        form = std::make_unique<Form1>();
        window = form.get();
        form->show();
        QApplication::setActiveWindow(form.get());
        // Waiting until the form is active makes sure the simulated keys reach it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The log is cleared after the window is shown, so calls made at start-up are not checked
        // by later tests.
        FakeRs232::Forget();
        FakeRs232::SetOpenResult(1);
    }

    void cleanup() { form.reset(); }

    // Runs first: nothing may have loaded the library yet.
    void startsWithoutTouchingTheLibrary()
    {
        QVERIFY(!FakeRs232::IsLoaded());
        // 350 ms covers more than three ticks of the 100 ms timer, all of them with no port open.
        QTest::qWait(350);
        QVERIFY2(!FakeRs232::IsLoaded(), "a tick with no port loaded the library");
        QCOMPARE(form->portNumber(), 0);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("Not open"));
        QCOMPARE(control<TextView>("Text1")->text(), QString());
        QCOMPARE(received(), QString());
        QCOMPARE(QApplication::focusWidget(), control<TextView>("Text1"));
        QCOMPARE(control<QTimer>("Timer1")->interval(), 100);
        QVERIFY(control<QTimer>("Timer1")->isActive());
        // Calling the read routine directly does load the library, which shows that the checks
        // above could fail.
        Module1::TIMEREAD();
        QVERIFY(FakeRs232::IsLoaded());
    }

    // A screen reader announces the window as a window, by its title.
    void theWindowIsAFrameNamedByItsTitle()
    {
        // The role and name are those a screen reader reads from the accessibility interface.
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(seen->role(), QAccessible::Window);
        QCOMPARE(seen->text(QAccessible::Name), form->windowTitle());
        QCOMPARE(QAccessible::queryAccessibleInterface(control<QGroupBox>("Frame1"))->role(), QAccessible::Grouping);
    }

    void windowHasItsTitleSizeAndIcon()
    {
        // The leading spaces are part of the title and are compared as they stand.
        QCOMPARE(form->windowTitle(), QStringLiteral("                k.m.  TERMINÁL PICAXE OVLÁDÁNÍ CD4094"));
        QCOMPARE(form->size(), QSize(511, 433));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!form->windowIcon().isNull());
        // The icon must carry exactly these five sizes.
        QCOMPARE(form->windowIcon().availableSizes(),
                 (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(256, 256)}));
        QCOMPARE(control<QGroupBox>("Frame1")->title(), QString());
    }

    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // Each place is x, y, width and height within the parent widget.
        const struct {
            const char* name;
            QRect place;
        } places[] = {
            {"Frame1", {8, 0, 497, 425}},    {"Combo1", {8, 24, 81, 22}},     {"Combo2", {8, 48, 81, 22}},
            {"Combo3", {8, 72, 81, 22}},     {"Combo4", {8, 96, 81, 22}},     {"Combo5", {8, 120, 81, 22}},
            {"Combo6", {8, 144, 81, 22}},    {"Command1", {16, 184, 73, 25}}, {"Label1", {32, 232, 65, 17}},
            {"Command5", {16, 280, 73, 49}}, {"Command3", {16, 368, 73, 41}}, {"Label2", {128, 24, 81, 17}},
            {"Text1", {112, 48, 97, 305}},   {"Command2", {128, 368, 65, 41}}, {"Label5", {344, 24, 73, 17}},
            {"Text4", {272, 48, 209, 305}},  {"Command4", {336, 368, 65, 41}},
        };
        for (const auto& row : places)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.place;
    }

    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        auto* widget = form->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        // Frame1 sits on Form1 and every other control sits on Frame1, so the places are in
        // Frame1's coordinates.
        QCOMPARE(widget->parentWidget()->objectName(), name == QLatin1String("Frame1") ? "Form1" : "Frame1");
    }

    void captionsAndFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("points");
        QTest::newRow("Command1") << "Command1" << QStringLiteral("Otevřít COM") << 8.25;
        QTest::newRow("Label1") << "Label1" << QStringLiteral("Not open") << 8.25;
        // Rows with 0.0 points are widgets that must keep the window's own font.
        QTest::newRow("Command5") << "Command5" << QStringLiteral("Smazat vše") << 0.0;
        QTest::newRow("Command3") << "Command3" << QStringLiteral("Ukončit program") << 9.75;
        QTest::newRow("Label2") << "Label2" << QStringLiteral("Zápis do PICAXE") << 8.25;
        QTest::newRow("Command2") << "Command2" << QStringLiteral("Smazat zápis") << 9.0;
        QTest::newRow("Label5") << "Label5" << QStringLiteral("Čtení z PICAXE") << 8.25;
        QTest::newRow("Command4") << "Command4" << QStringLiteral("Smazat čtení") << 9.0;
        QTest::newRow("Text1") << "Text1" << QString() << 0.0;
        QTest::newRow("Text4") << "Text4" << QString() << 0.0;
        for (int i = 1; i <= 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("Combo%1").arg(i))) << QStringLiteral("Combo%1").arg(i) << QString() << 8.25;
    }

    // A size of 0 stands for the window's default font.
    void captionsAndFonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(double, points);
        auto* widget = form->findChild<QWidget*>(name);
        QVERIFY(widget);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), caption);
            // No button is default or auto-default, so Enter in the window clicks none of them.
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), caption);
        // WA_SetFont tells whether a font was set on the widget itself; without one, it must match
        // the form's font.
        if (points == 0) {
            QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
            QCOMPARE(widget->font(), form->font());
            return;
        }
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().weight(), QFont::Normal);
        QVERIFY(!widget->font().italic() && !widget->font().underline() && !widget->font().strikeOut());
        // Arial itself, or a face made to Arial's metrics, so captions take the room they were given.
        const QString shown = QFontInfo(widget->font()).family();
        // Checks what QFontInfo reports for the face actually matched to the requested font.
        QVERIFY2(QStringList({"Arial", "Liberation Sans", "Arimo"}).contains(shown), qPrintable(shown));
        // And whole, not cut at the label's edge.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // horizontalAdvance gives the caption's width in pixels in the label's font, and it
            // must fit the label's contents rectangle.
            const int needed = label->fontMetrics().horizontalAdvance(caption);
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 px in %2").arg(needed).arg(label->contentsRect().width())));
        }
    }

    void listsHoldTheirItemsAndInitialTexts()
    {
        // Some starting texts are not list items: "0 no parity" is not in Combo3, whose items say
        // "0 no", and "8 bits " keeps its trailing space.
        const QStringList initial = {"1 COM1", "1200", "0 no parity", "8 bits ", "0 stop1", "1 buffer"};
        const QList<QStringList> items = {
            {"1 COM1", "2 COM2", "3 COM3", "4 COM4"},
            {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "115200"},
            {"0 no", "1 odd", "2 even", "3 mark", "4 space"},
            {"5 bits", "6 bits", "7 bits", "8 bits "},
            {"0 stop1", "1 stop1.5", "2 stop2"},
            {"1 buffer", "100 bufer", "10000 buf"}};
        for (int i = 0; i < 6; ++i) {
            QComboBox* box = list(i + 1);
            // Each list is editable, so a user can type any text into it, as the opening rows do.
            QVERIFY(box->isEditable());
            QCOMPARE(box->currentText(), initial[i]);
            QStringList shown;
            for (int item = 0; item < box->count(); ++item)
                shown << box->itemText(item);
            QCOMPARE(shown, items[i]);
        }
    }

    void typedListTextStaysAsTypedAndStartsNothing()
    {
        typeInto(list(2), "2");
        QCOMPARE(list(2)->currentText(), QStringLiteral("2"));
        // Return in the edit line neither adds the typed text as an item, so the count stays 9,
        // nor replaces it with one.
        QTest::keyClick(list(2)->lineEdit(), Qt::Key_Return);
        QCOMPARE(list(2)->currentText(), QStringLiteral("2"));
        QCOMPARE(list(2)->count(), 9);

        // Picking items makes no library call and leaves Label1 as it was.
        list(1)->setCurrentIndex(2);
        QCOMPARE(list(1)->currentText(), QStringLiteral("3 COM3"));
        list(3)->setCurrentIndex(0);
        QCOMPARE(list(3)->currentText(), QStringLiteral("0 no"));
        QCOMPARE(list(3)->findText("0 no parity"), -1);
        QCOMPARE(Calls(), QString());
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("Not open"));
    }

    void tabCyclesThroughTheControls()
    {
        // window/tab_order.txt, as the build read it.
        const QStringList order = QStringLiteral(TAB_ORDER).split(QLatin1Char(' '));
        // TAB_ORDER is a build-time string of 13 space-separated object names.
        QCOMPARE(order.size(), 13);
        // Focus starts on Text1, so the expected cycle begins with the second name and ends back
        // at the first.
        const QStringList cycle = order.mid(1) + order.mid(0, 1);
        control<TextView>("Text1")->setFocus();
        for (const QString& next : cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // An editable list passes its focus to its line edit, so the list that owns that edit
            // is the one compared by name.
            QWidget* owner = focused && qobject_cast<QComboBox*>(focused->parentWidget()) ? focused->parentWidget() : focused;
            QVERIFY(owner);
            QCOMPARE(owner->objectName(), next);
        }
        // Tab moves the focus and types no tab character into the send box.
        QCOMPARE(control<TextView>("Text1")->text(), QString());
    }

    void enterAndEscClickNoButton()
    {
        QTest::keyClick(control<TextView>("Text1"), Qt::Key_Return);
        // Return in the send box adds a CR LF pair instead of clicking a button, and Escape leaves
        // the window open.
        QCOMPARE(control<TextView>("Text1")->text(), QStringLiteral("\r\n"));
        QTest::keyClick(control<TextView>("Text1"), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(CallsOf("OPENCOM"), QString());
        QCOMPARE(CallsOf("CLOSECOM"), QString());
    }

    void opening_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("port");
        // Columns: list number, text typed, open result, expected call, label, port. Worked rows:
        // 9 And 7 gives port 1; -1 And 7 gives 7; 8 And 7 gives 0, which makes no call; 2.9 opens
        // 2 and -0.5 opens 7, so a fraction goes down to the integer below.
        QTest::newRow("start") << 1 << "1 COM1" << 1 << "OPENCOM 1 1200 0 8 0 100 1" << "COM open" << 1;
        QTest::newRow("port4") << 1 << "4 COM4" << 1 << "OPENCOM 4 1200 0 8 0 100 1" << "COM open" << 4;
        QTest::newRow("port9") << 1 << "9 COM9" << 1 << "OPENCOM 1 1200 0 8 0 100 1" << "COM open" << 1;
        QTest::newRow("port8") << 1 << "8" << 1 << "" << "COM chyba" << 0;
        QTest::newRow("noNumber") << 1 << "COM3" << 1 << "" << "COM chyba" << 0;
        QTest::newRow("empty") << 1 << "" << 1 << "" << "COM chyba" << 0;
        QTest::newRow("minus1") << 1 << "-1" << 1 << "OPENCOM 7 1200 0 8 0 100 1" << "COM open" << 7;
        QTest::newRow("fraction") << 1 << "2.9" << 1 << "OPENCOM 2 1200 0 8 0 100 1" << "COM open" << 2;
        QTest::newRow("minusHalf") << 1 << "-0.5" << 1 << "OPENCOM 7 1200 0 8 0 100 1" << "COM open" << 7;
        // Texts beyond 32 bits for the port or the baud rate, and a buffer of 100000, make no call
        // and show COM chyba.
        QTest::newRow("portBeyond32Bits") << 1 << "1E10" << 1 << "" << "COM chyba" << 0;
        QTest::newRow("baud") << 2 << "115200" << 1 << "OPENCOM 1 115200 0 8 0 100 1" << "COM open" << 1;
        QTest::newRow("baudFraction") << 2 << "1200.7" << 1 << "OPENCOM 1 1200 0 8 0 100 1" << "COM open" << 1;
        QTest::newRow("baudBeyond32Bits") << 2 << "9E9" << 1 << "" << "COM chyba" << 0;
        QTest::newRow("parity") << 3 << "2 even" << 1 << "OPENCOM 1 1200 2 8 0 100 1" << "COM open" << 1;
        QTest::newRow("stopBits") << 5 << "1 stop1.5" << 1 << "OPENCOM 1 1200 0 8 1 100 1" << "COM open" << 1;
        QTest::newRow("buffer") << 6 << "10000 buf" << 1 << "OPENCOM 1 1200 0 8 0 100 10000" << "COM open" << 1;
        QTest::newRow("buffer100000") << 6 << "100000" << 1 << "" << "COM chyba" << 0;
        // Result 0 is a failed open with port 0; -1 counts as open.
        QTest::newRow("failed") << 1 << "1 COM1" << 0 << "OPENCOM 1 1200 0 8 0 100 1" << "COM chyba" << 0;
        QTest::newRow("minusOneIsOpen") << 1 << "1 COM1" << -1 << "OPENCOM 1 1200 0 8 0 100 1" << "COM open" << 1;
    }

    void opening()
    {
        QFETCH(int, list);
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, call);
        QFETCH(QString, label);
        QFETCH(int, port);
        typeInto(this->list(list), text);
        FakeRs232::SetOpenResult(static_cast<std::int16_t>(result));
        click("Command1");
        // Every logged call ends with a line end, so one is appended to an expected call, and an
        // expected no-call stays empty.
        QCOMPARE(Calls(), call.isEmpty() ? call : call + "\n");
        QCOMPARE(control<QLabel>("Label1")->text(), label);
        QCOMPARE(form->portNumber(), port);
    }

    void portZeroWithAnOversizedBufferMakesNoCall()
    {
        // Port 0 and an oversized buffer together still give no call and COM chyba.
        typeInto(list(6), "100000");
        openPort("0");
        QCOMPARE(Calls(), QString());
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM chyba"));
    }

    void aSecondOpenReplacesThePort()
    {
        // A second open does not close the first port: no CLOSECOM is logged, and a failed open
        // leaves port 0.
        openPort("2");
        openPort("3");
        QCOMPARE(form->portNumber(), 3);
        QCOMPARE(CallsOf("CLOSECOM"), QString());
        openPort("4", 0);
        QCOMPARE(form->portNumber(), 0);
        QCOMPARE(CallsOf("CLOSECOM"), QString());
    }

    void sending_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sent");
        // Rows give the lines typed before, the line typed, and the SENDBYTE expected. 300 goes
        // out as 44 and -5 as 251, the low byte; 1234 goes out as 234 and -123 as 123; 2.5 and 3.5
        // give 2 and 4, halves rounding to even; 9E9 sends nothing.
        QTest::newRow("7 first") << QStringList() << "7" << "SENDBYTE 0 7";
        QTest::newRow("12 first") << QStringList() << "12" << "SENDBYTE 0 12";
        QTest::newRow("7 later") << QStringList{"1"} << "7" << "SENDBYTE 0 0";
        QTest::newRow("17 later") << QStringList{"1"} << "17" << "SENDBYTE 0 17";
        QTest::newRow("123") << QStringList{"5"} << "123" << "SENDBYTE 0 123";
        QTest::newRow("1234") << QStringList() << "1234" << "SENDBYTE 0 234";
        QTest::newRow("1000") << QStringList() << "1000" << "SENDBYTE 0 0";
        QTest::newRow("300") << QStringList() << "300" << "SENDBYTE 0 44";
        QTest::newRow("-5 later") << QStringList{"1"} << "-5" << "SENDBYTE 0 251";
        QTest::newRow("-123") << QStringList() << "-123" << "SENDBYTE 0 123";
        QTest::newRow("2.5") << QStringList() << "2.5" << "SENDBYTE 0 2";
        QTest::newRow("3.5") << QStringList() << "3.5" << "SENDBYTE 0 4";
        QTest::newRow("empty after 12") << QStringList{"12"} << "" << "SENDBYTE 0 2";
        QTest::newRow("empty after 5") << QStringList{"5"} << "" << "SENDBYTE 0 5";
        QTest::newRow("empty first") << QStringList() << "" << "SENDBYTE 0 0";
        QTest::newRow("letters") << QStringList() << "ab" << "SENDBYTE 0 0";
        QTest::newRow("9E9") << QStringList() << "9E9" << "";
    }

    void sending()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, line);
        QFETCH(QString, sent);
        for (const QString& earlier : before)
            typeLine(earlier);
        // The earlier lines are sent first and the log is then cleared, so only the last line's
        // byte is compared.
        FakeRs232::Forget();
        typeLine(line);
        QCOMPARE(CallsOf("SENDBYTE"), sent);
    }

    // What goes out for what is done in the send box. The steps are keys
    // ('text' typed), @Button clicks a button, and | starts counting what
    // is sent; the clipboard holds what the row gives; Text1 then holds the
    // text given, where one is.
    void sendingAsTheBoxIsEdited_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("text");
        QTest::newRow("Enter") << "'44' Return" << "" << "SENDBYTE 0 44" << "44\r\n";
        // Shift+Enter ends a line too, as in a Windows edit box.
        QTest::newRow("Shift+Enter") << "'44' Shift+Return" << "" << "SENDBYTE 0 44" << "44\r\n";
        QTest::newRow("keypad Enter") << "'44' Num+Enter" << "" << "SENDBYTE 0 44" << "44\r\n";
        QTest::newRow("deleting back to a line end sends again")
            << "'12' Return '3' Backspace" << "" << "SENDBYTE 0 12\nSENDBYTE 0 12" << "12\r\n";
        QTest::newRow("typing into an earlier line sends the last line again")
            << "'12' Return | Ctrl+Home '9'" << "" << "SENDBYTE 0 144" << "912\r\n";
        QTest::newRow("pasting several lines sends one byte")
            << "Ctrl+V" << "5\n66\n77\n" << "SENDBYTE 0 77" << "5\r\n66\r\n77\r\n";
        QTest::newRow("Enter on an empty line sends once") << "'5' Return | Return" << "" << "SENDBYTE 0 5" << QString();
        // An edit that leaves the text as it was is still a change of the
        // text, and the line it ends goes out again.
        QTest::newRow("typing 2 over a selected 2")
            << "'2' Return | Ctrl+Home Shift+Right '2'" << "" << "SENDBYTE 0 2" << "2\r\n";
        QTest::newRow("pasting 12 and a line end over the same")
            << "'12' Return | Ctrl+A Ctrl+V" << "12\r\n" << "SENDBYTE 0 12" << "12\r\n";
        QTest::newRow("clearing sends nothing")
            << "'12' Return @Command2 @Command2 '12' Return | @Command5" << "" << "" << " ";
        QTest::newRow("after clearing all the first line reads as in an empty box")
            << "@Command5 | Ctrl+End '7' Return '123' Return" << "" << "SENDBYTE 0 7\nSENDBYTE 0 123" << QString();
        QTest::newRow("a line typed in front of the space sends nothing")
            << "@Command5 | Ctrl+Home '7' Return" << "" << "" << "7\r\n ";
    }

    void sendingAsTheBoxIsEdited()
    {
        QFETCH(QString, steps);
        QFETCH(QString, clipboard);
        QFETCH(QString, sent);
        QFETCH(QString, text);
        auto* text1 = control<TextView>("Text1");
        // The clipboard is set only when a row gives a text, so that Ctrl+V pastes it.
        if (!clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(clipboard);
        FakeRs232::Forget();
        // The lambda handles "|" and "@Name" steps and returns false for any other step.
        ActOut(text1, steps, [this](const QString& step) {
            if (step == QLatin1String("|"))
                FakeRs232::Forget();
            else if (step.startsWith(QLatin1Char('@')))
                click(qPrintable(step.mid(1)));
            else
                return false;
            return true;
        });
        QCOMPARE(CallsOf("SENDBYTE"), sent);
        // A null text skips the check; an empty string would require the box to be empty.
        if (!text.isNull())
            QCOMPARE(text1->text(), text);
    }

    // A long line wraps in the send box, which has a vertical bar only, and
    // runs on in the receive box, which has both.
    void theSendBoxWrapsAndTheReceiveBoxDoesNot()
    {
        // 300 nines, far wider than either box.
        const QString line(300, QLatin1Char('9'));
        auto* text1 = control<TextView>("Text1");
        auto* text4 = control<TextView>("Text4");
        text1->setText(line);
        text4->setText(line);
        QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text4->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text4->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // In Text1 the last character sits below the first because the line wrapped; in Text4 both
        // share a row, and the horizontal bar gets a range.
        QVERIFY(text1->characterRect(299).top() > text1->characterRect(0).top());
        QCOMPARE(text4->characterRect(299).top(), text4->characterRect(0).top());
        QVERIFY(text4->horizontalScrollBar()->maximum() > 0);
    }

    // Down from the text a list starts with gives the item after the one the
    // text names, or the first when it names none.
    void downFromTheStartOfAList_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("after");
        QTest::newRow("Combo1") << 1 << "2 COM2";
        QTest::newRow("Combo2") << 2 << "2400";
        QTest::newRow("Combo3") << 3 << "0 no";
        QTest::newRow("Combo5") << 5 << "1 stop1.5";
    }

    void downFromTheStartOfAList()
    {
        QFETCH(int, number);
        QFETCH(QString, after);
        list(number)->setFocus();
        // Down is pressed in the list, starting from the text it begins with.
        QTest::keyClick(list(number), Qt::Key_Down);
        QCOMPARE(list(number)->currentText(), after);
    }

    // A library without the words for a person: no tooltip, nothing else.
    void aLibraryWithoutWordsLeavesTheToolTipsEmpty()
    {
        openPort("1");
        // The tooltip stays empty after an open, after a tick and after a failed open.
        QCOMPARE(control<QLabel>("Label1")->toolTip(), QString());
        tick();
        QCOMPARE(control<QLabel>("Label1")->toolTip(), QString());
        openPort("2", 0);
        QCOMPARE(control<QLabel>("Label1")->toolTip(), QString());
        list(1)->showPopup();
        // The open popup's items carry no tooltip data either.
        for (int item = 0; item < list(1)->count(); ++item)
            QCOMPARE(list(1)->itemData(item, Qt::ToolTipRole), QVariant());
        list(1)->hidePopup();
        // Two OPENCOM calls were made, so the library was in use whenever the tooltips were
        // checked.
        QCOMPARE(Calls().count(QStringLiteral("OPENCOM")), 2);
    }

    void aPortThatMakesNoCallIsExplainedFromTheText()
    {
        // "0 COM0" gives 0 And 7 = 0, so no call is made and the tooltip explains the port from
        // the typed text.
        openPort("0 COM0");
        QCOMPARE(control<QLabel>("Label1")->toolTip(),
                 QStringLiteral("The port \"0 COM0\" names no port: the port is its number And 7, which is 0. "
                                "Pick COM1 to COM7."));
    }

    void sendingGoesToTheOpenPort()
    {
        openPort("3");
        typeLine("44");
        // The byte goes to port 3, the port that was opened, not to port 0.
        QCOMPARE(CallsOf("SENDBYTE"), QStringLiteral("SENDBYTE 3 44"));
    }

    void receiving_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("A\r\n");
        QTest::newRow("LF only") << QByteArray("one\ntwo\n");
        QTest::newRow("CR only") << QByteArray("one\rtwo\r");
        QTest::newRow("NUL") << QByteArray("x\0y\0", 4);
        // Every byte from 0x80 to 0xFF, then every byte from 0 to 0xFF.
        QByteArray upper;
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            upper += char(byte);
        QTest::newRow("0x80-0xFF") << upper;
        QByteArray every;
        for (int byte = 0; byte <= 0xFF; ++byte)
            every += char(byte);
        QTest::newRow("every byte") << every;
    }

    void receiving()
    {
        QFETCH(QByteArray, bytes);
        openPort("1");
        // received() must match what ShownFor makes of the same bytes.
        FakeRs232::QueueBytes(bytes.toStdString());
        tick();
        QCOMPARE(received(), ShownFor(bytes));
    }

    void aTickTakesEverythingWaitingAndSkipsValuesBelowMinusOne()
    {
        openPort("2");
        // -5 is skipped and 13 shows as CR LF, giving "AB\r\nC"; six READBYTE calls for five
        // values means one more read after the queue is empty.
        FakeRs232::Queue({65, -5, 66, 13, 67});
        FakeRs232::Forget();
        tick();
        QCOMPARE(received(), QStringLiteral("AB\r\nC"));
        QCOMPARE(CallsOf("READBYTE").count(QLatin1Char('\n')) + 1, 6);
    }

    void anIdleTickReadsOnce()
    {
        openPort("1");
        FakeRs232::Forget();
        tick();
        // With nothing waiting, a tick makes exactly one READBYTE call, on the open port.
        QCOMPARE(Calls(), QStringLiteral("READBYTE 1\n"));
    }

    void noPollWithoutAPort()
    {
        tick();
        // "8" names no port (8 And 7 = 0), so ticks still make no read.
        openPort("8");
        tick();
        QCOMPARE(CallsOf("READBYTE"), QString());
        QCOMPARE(received(), QString());
    }

    void typedTextStaysInFrontAndTheCaretStays()
    {
        openPort("1");
        auto* text4 = control<TextView>("Text4");
        text4->setFocus();
        // Typing in the receive box sends nothing.
        QTest::keyClicks(text4, "hi");
        QCOMPARE(CallsOf("SENDBYTE"), QString());
        FakeRs232::QueueBytes("A\r");
        tick();
        // Arriving text goes in after the typed "hi", and the caret stays at 2, so the next "!"
        // lands between them.
        QCOMPARE(received(), QStringLiteral("hiA\r\n"));
        QCOMPARE(text4->cursorPosition(), 2);
        QTest::keyClicks(text4, "!");
        QCOMPARE(received(), QStringLiteral("hi!A\r\n"));
    }

    // What the user deleted in the receive box comes back with Ctrl+Z, with
    // what arrived since after it; what arrives is never undone.
    void theUsersEditsInTheReceiveBoxUndo()
    {
        openPort("1");
        auto* text4 = control<TextView>("Text4");
        FakeRs232::QueueBytes("44 = 00101100\r");
        tick();
        text4->setFocus();
        // Ctrl+A and Delete remove everything that had arrived.
        QTest::keyClick(text4, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text4, Qt::Key_Delete);
        QCOMPARE(received(), QString());
        FakeRs232::QueueBytes("1");
        tick();
        // The first Ctrl+Z brings back the deleted text ahead of the "1" that arrived since; the
        // second changes nothing, because arrivals are not on the undo stack.
        QTest::keyClick(text4, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(received(), QStringLiteral("44 = 00101100\r\n1"));
        QTest::keyClick(text4, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(received(), QStringLiteral("44 = 00101100\r\n1"));
    }

    void receivedCharactersFollowTheClearedSpace()
    {
        openPort("1");
        FakeRs232::QueueBytes("xyz");
        tick();
        click("Command4");
        FakeRs232::QueueBytes("A");
        tick();
        // Command4 leaves a single space, and new characters follow it.
        QCOMPARE(received(), QStringLiteral(" A"));
    }

    void aCarriageReturnRepaintsAtOnceAndOnlyOnce()
    {
        openPort("1");
        auto* viewport = control<TextView>("Text4")->viewport();
        CountPaints counter;
        viewport->installEventFilter(&counter);
        QTest::qWait(20);
        FakeRs232::QueueBytes("A\r");
        tick();
        // Exactly one paint during the tick, from the repaint for the line end; processEvents adds
        // none, because that repaint took whatever was already queued.
        QCOMPARE(counter.paints, 1);
        QApplication::processEvents();
        QCOMPARE(counter.paints, 1);

        QTest::qWait(20);
        counter.paints = 0;
        std::string flood;
        // 20000 CR LF lines in one tick, a flood that takes much longer than one frame.
        for (int line = 0; line < 20000; ++line)
            flood += "line " + std::to_string(line) + "\r\n";
        FakeRs232::QueueBytes(flood);
        QElapsedTimer clock;
        clock.start();
        tick();
        const qint64 spent = clock.elapsed();
        QVERIFY2(counter.paints >= 1, "no repaint during a tick of lines");
        // At most one repaint per 16 ms spent plus the final one: a 100 ms tick allows up to 1 +
        // 100/16 = 7.
        QVERIFY2(counter.paints <= 1 + spent / 16, qPrintable(QStringLiteral("%1 repaints in %2 ms").arg(counter.paints).arg(spent)));
        viewport->removeEventFilter(&counter);
    }

    void theViewFollowsTheEndOnlyWhenItShowedIt()
    {
        openPort("1");
        auto* bar = control<TextView>("Text4")->verticalScrollBar();
        std::string lines;
        // 200 lines give the vertical bar a range.
        for (int line = 0; line < 200; ++line)
            lines += std::to_string(line) + "\r";
        FakeRs232::QueueBytes(lines);
        tick();
        QVERIFY(bar->maximum() > 0);
        // A view showing the end follows new lines; once moved to 10, it stays at 10 while more
        // arrives.
        QCOMPARE(bar->value(), bar->maximum());
        FakeRs232::QueueBytes("more\r");
        tick();
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(10);
        FakeRs232::QueueBytes("and more\r");
        tick();
        QCOMPARE(bar->value(), 10);
    }

    void endingByCommand3_data()
    {
        QTest::addColumn<QStringList>("opens");
        QTest::addColumn<int>("closed");
        // Each row gives the opens and the port that CLOSECOM must name; a failed open, even after
        // port 2, leaves port 0.
        QTest::newRow("before any open") << QStringList() << 0;
        QTest::newRow("port 3 open") << QStringList{"3"} << 3;
        QTest::newRow("after a failed open") << QStringList{"fail"} << 0;
        QTest::newRow("port 2 then port 3") << QStringList{"2", "3"} << 3;
        QTest::newRow("port 2 then a failure") << QStringList{"2", "fail"} << 0;
    }

    void endingByCommand3()
    {
        QFETCH(QStringList, opens);
        QFETCH(int, closed);
        openPorts(opens);
        // The exit status must be 0.
        QCOMPARE(RunUntilTheProgramEnds(this, [this] { click("Command3"); }), 0);

        QCOMPARE(Calls(), QStringLiteral("CLOSECOM %1\n").arg(closed));
        QTest::qWait(250);
        // 250 ms covers more than two ticks, and nothing is called after the single CLOSECOM.
        QCOMPARE(Calls(), QStringLiteral("CLOSECOM %1\n").arg(closed));
    }

    // Closing the window must act exactly as Command3 does, so the rows are shared.
    void endingByClosingTheWindow_data() { endingByCommand3_data(); }

    void endingByClosingTheWindow()
    {
        QFETCH(QStringList, opens);
        QFETCH(int, closed);
        openPorts(opens);
        // close() returns true when the window accepts the close.
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(Calls(), QStringLiteral("CLOSECOM %1\n").arg(closed));
        QTest::qWait(250);
        QCOMPARE(Calls(), QStringLiteral("CLOSECOM %1\n").arg(closed));
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
