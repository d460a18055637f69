// SPDX-License-Identifier: MIT
// Our text box side by side with Qt's own QPlainTextEdit: the same font and
// size, the same text, the same keys and clicks; after each step the text,
// the caret, the anchor and the row the caret shows on must be the same.
//
// Different on purpose, and so left out: Tab moves the focus on; Shift+Enter
// ends the line (and so sends), as in a Windows edit box, where Qt puts a
// line separator; typing after a paste is an undo step of its own.
#include "key_steps.h"
#include "start_up.h"
#include "text_view.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The rows of each box are found from where its caret shows.
struct Rows {
    // The caret's top on the first row, and the pixels from one row to the next; height is never
    // below 1, so of() cannot divide by zero.
    int top = 0;
    int height = 1;
    // Rounds to the nearest row by adding half a row before dividing: with top 4 and height 17, a
    // caret top of 38 gives (34 + 8) / 17 = 2.
    int of(QWidget* box) const
    {
        const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return (caret.top() - top + height / 2) / height;
    }
};

// What is compared after each step; operator== serves QCOMPARE, and toString prints both sides
// when they differ.
struct Seen {
    QString text;
    int caret;
    int anchor;
    int row;

    bool operator==(const Seen& other) const
    {
        return text == other.text && caret == other.caret && anchor == other.anchor && row == other.row;
    }
};

// QTest frees the string returned here with delete[], which suits qstrdup. Line breaks are written
// as \n so the message stays on one line.
char* toString(const Seen& seen)
{
    return qstrdup(qPrintable(QStringLiteral("\"%1\" caret %2 anchor %3 row %4")
                                  .arg(QString(seen.text).replace(QLatin1Char('\n'), QLatin1String("\\n")))
                                  .arg(seen.caret)
                                  .arg(seen.anchor)
                                  .arg(seen.row)));
}

// The keys of the random run: what a user types and moves with, less the
// differences on purpose.
const QStringList& RandomKeys()
{
    // Built once on first use. Tab, Shift+Return and typing after a paste are not in it, because
    // there the two boxes differ on purpose.
    static const QStringList keys = {
        QStringLiteral("'a'"),       QStringLiteral("'b'"),        QStringLiteral("' '"),        QStringLiteral("'-'"),
        QStringLiteral("'1'"),       QStringLiteral("Return"),     QStringLiteral("Backspace"),  QStringLiteral("Delete"),
        QStringLiteral("Left"),      QStringLiteral("Right"),      QStringLiteral("Up"),         QStringLiteral("Down"),
        QStringLiteral("Home"),      QStringLiteral("End"),        QStringLiteral("Ctrl+Left"),  QStringLiteral("Ctrl+Right"),
        QStringLiteral("Shift+Left"), QStringLiteral("Shift+Right"), QStringLiteral("Shift+Up"), QStringLiteral("Shift+Down"),
        QStringLiteral("Shift+Home"), QStringLiteral("Shift+End"),  QStringLiteral("Ctrl+Home"),  QStringLiteral("Ctrl+End"),
        QStringLiteral("Ctrl+Shift+Left"), QStringLiteral("Ctrl+Shift+Right"), QStringLiteral("Ctrl+Backspace"),
        QStringLiteral("Ctrl+Delete"), QStringLiteral("PgUp"),     QStringLiteral("PgDown"),     QStringLiteral("Ctrl+A")};
    return keys;
}

} // namespace

class TextViewAgainstQtTest : public QObject {
    Q_OBJECT

private:
    // The window owns both boxes, so resetting it in cleanup deletes them, and ours and qt are
    // only pointers into it.
    std::unique_ptr<QWidget> window;
    TextView* ours = nullptr;
    QPlainTextEdit* qt = nullptr;
    Rows oursRows;
    Rows qtRows;

    // Puts "a\nb" in the box, reads the caret's top at 0 and again at 2, the start of the second
    // line, and keeps the difference as the row height. It overwrites the box's text, so it has to
    // run before the real text goes in.
    static Rows Calibrate(QWidget* box, const std::function<void(const QString&, int)>& set)
    {
        set(QStringLiteral("a\nb"), 0);
        Rows rows;
        rows.top = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().top();
        set(QStringLiteral("a\nb"), 2);
        rows.height = std::max(1, box->inputMethodQuery(Qt::ImCursorRectangle).toRect().top() - rows.top);
        return rows;
    }

    // Sets the text, then a caret with no selection at the given position.
    void setOurs(const QString& text, int caret)
    {
        ours->setText(text);
        ours->setSelection(caret, caret);
    }

    // The same for Qt's box: new plain text, then a cursor moved to the caret, which leaves anchor
    // and position equal.
    void setQt(const QString& text, int caret)
    {
        qt->setPlainText(text);
        QTextCursor cursor = qt->textCursor();
        cursor.setPosition(caret);
        qt->setTextCursor(cursor);
    }

    // Both boxes, as wide as asked, in one window, with the same text.
    void show(const QString& text, int caret, int width = 170)
    {
        // A new window for each call; assigning to the pointer deletes any window made before.
        window = std::make_unique<QWidget>();
        ours = new TextView(TextView::Lines::Wrap, window.get());
        qt = new QPlainTextEdit(window.get());
        // Matches ours: Tab leaves the box, and the vertical bar is always shown so that both
        // viewports lose the same width.
        qt->setTabChangesFocus(true);
        qt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        qt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        qt->setFont(ours->font());
        ours->setGeometry(0, 0, width, 300);
        qt->setGeometry(width + 10, 0, width, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Rows can only wrap at the same places if both viewports are equally wide.
        QCOMPARE(ours->viewport()->width(), qt->viewport()->width());
        // Each box is measured with its own setter, and only after that does the text under test
        // go in.
        oursRows = Calibrate(ours, [this](const QString& text, int at) { setOurs(text, at); });
        qtRows = Calibrate(qt, [this](const QString& text, int at) { setQt(text, at); });
        setOurs(text, caret);
        setQt(text, caret);
    }

    Seen oursNow() const
    {
        // Ours gives line breaks as "\r\n"; they are collapsed to "\n" so that the text compares
        // with Qt's plain text. Positions are compared as the box gives them.
        return {QString(ours->text()).replace(QLatin1String("\r\n"), QLatin1String("\n")), int(ours->cursorPosition()),
                int(ours->anchorPosition()), oursRows.of(ours)};
    }

    Seen qtNow() const
    {
        const QTextCursor cursor = qt->textCursor();
        // The anchor is the end of the selection that stays put while the caret moves.
        return {qt->toPlainText(), cursor.position(), cursor.anchor(), qtRows.of(qt)};
    }

    // One step on both: key steps, or a click (click:x,y in the viewport,
    // with dbl for a double click).
    void act(const QString& step)
    {
        // A click step is "click:x,y" or "dbl:x,y"; the part after the first colon is split at the
        // comma, and a missing number reads as 0.
        if (step.startsWith(QLatin1String("click:")) || step.startsWith(QLatin1String("dbl:"))) {
            const QStringList xy = step.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
            const QPoint at(xy.value(0).toInt(), xy.value(1).toInt());
            for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(ours), static_cast<QAbstractScrollArea*>(qt)}) {
                // A real double click arrives after a first click, so one is sent before the
                // double click.
                if (step.startsWith(QLatin1String("dbl:"))) {
                    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
                } else {
                    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
                }
            }
            return;
        }
        // Keys go to the widget that has the focus, so each box gets the focus just before its
        // keys.
        ours->setFocus();
        ActOut(ours, step);
        qt->setFocus();
        ActOut(qt, step);
    }

private slots:
    // Runs once, before the first test function.
    void initTestCase() { PrepareApplication(*qApp); }
    // Runs after each test function, so the next one starts with new boxes.
    void cleanup() { window.reset(); }

    // The cases where the two were found to differ, and a row for each key
    // of the key table.
    void stepsEndAsInQt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("width");
        const QString word = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
        const QString spaced = QStringLiteral("abcd efgh ijkl mnop qrst uvwx");
        const QString lines = QStringLiteral("one two\nthree four five\nsix");
        // The word has 36 letters, so 36 presses of Right visit every position up to its end; the
        // spaced line has 29 units, hence 29 below.
        const QString everyPlace = QStringLiteral("Right ").repeated(36).trimmed();
        // A narrow width and the default width, so that a row wraps at different places in the
        // word.
        for (const int width : {97, 170}) {
            // Each place of a word wrapped inside it, and each of a spaced line.
            QTest::addRow("every place in a word, %d px", width) << word << 0 << everyPlace << width;
            QTest::addRow("every place in a spaced line, %d px", width) << spaced << 0 << QStringLiteral("Right ").repeated(29).trimmed() << width;
            QTest::addRow("End and Down through a wrapped word, %d px", width) << word << 0 << "End Down End Down Up Up" << width;
            QTest::addRow("End and Down through a spaced line, %d px", width) << spaced << 0 << "End Down End Down Up Up" << width;
        }
        QTest::newRow("End on a row wrapped in a word, then Down") << QStringLiteral("abcdefghijklm\nabc") << 0
                                                                  << "Ctrl+Home End Down" << 170;
        QTest::newRow("End on a row wrapped at a space, then Down") << spaced << 0 << "End Down" << 170;
        // The second line starts at 8 and the third at 24, so caret 2 is on the first row, 26 is
        // on the last, and 7 is the end of the first line.
        QTest::newRow("Up on the first row") << lines << 2 << "Up" << 170;
        QTest::newRow("Down on the last row") << lines << 26 << "Down" << 170;
        QTest::newRow("Shift+Up on the first row") << lines << 2 << "Shift+Up" << 170;
        QTest::newRow("Shift+Down on the last row") << lines << 26 << "Shift+Down" << 170;
        QTest::newRow("PageUp with less than a page") << lines << 10 << "PgUp" << 170;
        QTest::newRow("PageDown with less than a page") << lines << 10 << "PgDown" << 170;
        QTest::newRow("a click below the text") << lines << 0 << "click:20,250" << 170;
        QTest::newRow("Ctrl+K at the end of a line") << lines << 7 << "Ctrl+K" << 170;
        QTest::newRow("a double click on spaces") << QStringLiteral("ab     cd") << 0 << "dbl:30,8" << 170;
        QTest::newRow("a run of tabs") << QStringLiteral("ab\t\t\t\t\tcd ef") << 0 << QStringLiteral("Right ").repeated(11).trimmed() << 170;
        QTest::newRow("tabs between words") << QStringLiteral("abc\tdef\tghi\tjkl\tmno") << 0 << QStringLiteral("Right ").repeated(19).trimmed() << 170;
        QTest::newRow("shaped Arabic") << QStringLiteral("مرحبا بالعالم مرحبا") << 0 << "End Home Down" << 170;
        QTest::newRow("wrapping after hyphens") << QStringLiteral("co-op re-entry e-mail x-ray") << 0 << "Down Down" << 170;
        QTest::newRow("wrapping after / ? !") << QStringLiteral("either/or why?not stop!now and/then") << 0 << "Down Down" << 170;
        // One row per key, each from caret 12 in the middle of the second line, named by the key.
        for (const char* key : {"Left", "Right", "Up", "Down", "Home", "End", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home",
                                "Ctrl+End", "Shift+Left", "Shift+Right", "Shift+Up", "Shift+Down", "Shift+Home", "Shift+End",
                                "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Ctrl+Shift+Home", "Ctrl+Shift+End", "Backspace",
                                "Delete", "Ctrl+Backspace", "Ctrl+Delete", "Return", "Num+Enter", "Ctrl+A", "PgUp", "PgDown", "Shift+PgUp", "Shift+PgDown"})
            QTest::newRow(key) << lines << 12 << QString::fromLatin1(key) << 170;
    }

    // Compares the boxes once before any step, so a difference in setting up shows before any key,
    // and then again after each step of the space-separated list.
    void stepsEndAsInQt()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, steps);
        QFETCH(int, width);
        show(text, caret, width);
        QCOMPARE(oursNow(), qtNow());
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            act(step);
            QCOMPARE(oursNow(), qtNow());
        }
    }

    // A seeded run of random keys on the same texts.
    void randomKeysEndAsInQt()
    {
        show(QStringLiteral("one two three\nfour-five six seven eight nine ten\n\neleven twelve"), 0);
        // A fixed seed, so that a failure comes back with the same keys.
        QRandomGenerator random(2026);
        QStringList done;
        for (int i = 0; i < 400; ++i) {
            // bounded(n) returns a value from 0 to n - 1, so every key in the list can come up.
            const QString key = RandomKeys().at(int(random.bounded(RandomKeys().size())));
            done << key;
            act(key);
            const Seen mine = oursNow();
            const Seen theirs = qtNow();
            // The message shows the last eight keys, or all of them when fewer have been pressed,
            // with both states.
            if (!(mine == theirs))
                QFAIL(qPrintable(QStringLiteral("after %1: ours %2, Qt's %3").arg(done.mid(std::max<qsizetype>(0, done.size() - 8)).join(QLatin1Char(' ')), QString::fromLatin1(toString(mine)), QString::fromLatin1(toString(theirs)))));
        }
    }
};

// QTEST_MAIN makes the application and runs the private slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TextViewAgainstQtTest)
#include "text_view_qt_test.moc"
