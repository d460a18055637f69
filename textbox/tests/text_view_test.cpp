// SPDX-License-Identifier: MIT
#include "key_steps.h"
#include "start_up.h"
#include "text_units.h"
#include "text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QInputMethod>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <climits>
#include <memory>

namespace {

// Acts out a line of key steps on a view, where +text arrives at the end as
// received text does.
void Act(TextView* view, const QString& steps)
{
    ActOut(view, steps, [view](const QString& step) {
        if (!step.startsWith(QLatin1Char('+')))
            return false;
        view->append(Units(step.mid(1)));
        return true;
    });
}

QStringList Recorded;

void Record(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted)
        Recorded << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
}

} // namespace

class TextViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window;
    TextView* view = nullptr;

    TextView* show(TextView::Lines lines, const QString& text, int caret, QSize size = {209, 305})
    {
        window = std::make_unique<QWidget>();
        view = new TextView(lines, window.get());
        view->setGeometry(QRect(QPoint(0, 0), size));
        view->setText(text);
        view->setSelection(caret, caret);
        window->show();
        QApplication::setActiveWindow(window.get());
        view->setFocus();
        return view;
    }

private slots:
    void initTestCase() { PrepareApplication(*qApp); }
    void cleanup() { window.reset(); }

    // As in Qt's boxes, the text has changed only once the edit is whole: a
    // slot on textChanged sees the caret where the edit left it and no
    // selection that the edit replaced, and an edit it makes is an undo step
    // of its own.
    void textChangedComesOnceTheEditIsWhole_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("caret");
        QTest::newRow("typing") << "" << "'4'" << 1;
        QTest::newRow("pasting three lines") << "1\n22\n333" << "Ctrl+V" << 8;
        QTest::newRow("typing over everything") << "" << "'abc' Ctrl+A '7'" << 1;
    }

    void textChangedComesOnceTheEditIsWhole()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, steps);
        QFETCH(int, caret);
        show(TextView::Lines::Wrap, {}, 0);
        view->setUndoEnabled(true);
        QGuiApplication::clipboard()->setText(clipboard);
        std::int64_t seenCaret = -1;
        bool seenSelection = true;
        const QMetaObject::Connection watching = connect(view, &TextView::textChanged, this, [&] {
            seenCaret = view->cursorPosition();
            seenSelection = view->anchorPosition() != view->cursorPosition();
        });
        Act(view, steps);
        disconnect(watching);
        QCOMPARE(seenCaret, std::int64_t(caret));
        QVERIFY(!seenSelection);

        // A slot that adds a mark at the end of each change makes a step of its own.
        const QString before = view->text();
        constexpr std::int64_t kEnd = std::int64_t(1) << 40;
        bool marking = false;
        const QMetaObject::Connection markingEach = connect(view, &TextView::textChanged, this, [&] {
            if (marking)
                return;
            marking = true;
            view->replace(kEnd, kEnd, QStringLiteral("!"));
            marking = false;
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        Act(view, QStringLiteral("Ctrl+End Ctrl+V"));
        disconnect(markingEach);
        QCOMPARE(view->text(), before + QStringLiteral("x!"));
        view->undo();
        QCOMPARE(view->text(), before + QStringLiteral("x"));
        view->undo();
        QCOMPARE(view->text(), before);
    }

    // A move paints again only the rows it changed, and what is on the
    // screen after it is what a whole new paint shows.
    void movesRepaintOnlyWhatTheyChanged_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("rowsPainted");
        QTest::newRow("a row down") << "Down" << 2;
        QTest::newRow("a row up") << "Up" << 2;
        QTest::newRow("along the row") << "Right Right" << 1;
        QTest::newRow("selecting down and back") << "Shift+Down Shift+Down Shift+Up" << 2;
        QTest::newRow("a selection given up") << "Shift+Down Shift+Down Left" << 3;
        QTest::newRow("selecting along") << "Shift+Right Shift+Right" << 1;
        QTest::newRow("to the start") << "Ctrl+Home" << 3;
    }

    void movesRepaintOnlyWhatTheyChanged()
    {
        QFETCH(QString, steps);
        QFETCH(int, rowsPainted);
        show(TextView::Lines::RunOn, QStringLiteral("line\n").repeated(40), 0);
        view->setSelection(10, 10);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        QRegion painted;
        struct Painted : QObject {
            QRegion* region;
            explicit Painted(QRegion* into) : region(into) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    *region += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } watching(&painted);
        view->viewport()->installEventFilter(&watching);
        QRegion paintedByTheLastStep;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            painted = QRegion();
            Act(view, step);
            QApplication::processEvents();
            paintedByTheLastStep = painted;
            const QPoint at = view->viewport()->mapTo(window.get(), QPoint(0, 0));
            const QImage shown = window->screen()->grabWindow(window->winId(), at.x(), at.y(), view->viewport()->width(),
                                                              view->viewport()->height()).toImage();
            const QImage whole = view->viewport()->grab().toImage();
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
        }
        const QFontMetrics metrics(view->font());
        const int height = paintedByTheLastStep.boundingRect().height();
        QVERIFY2(height > 0 && height <= rowsPainted * (metrics.lineSpacing() + 1), qPrintable(QStringLiteral("painted %1 px").arg(height)));
    }

    void typingAndEditing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("typing and Enter") << "" << 0 << "'12' Return '3'" << "12\r\n3" << 4;
        QTest::newRow("Shift+Enter and keypad Enter break lines too") << "" << 0 << "'1' Shift+Return '2' Num+Enter"
                                                                        << "1\r\n2\r\n" << 4;
        QTest::newRow("Backspace joins lines") << "ab\r\ncd" << 3 << "Backspace" << "abcd" << 2;
        QTest::newRow("Delete joins lines") << "ab\r\ncd" << 2 << "Delete" << "abcd" << 2;
        QTest::newRow("Backspace at the start does nothing") << "ab" << 0 << "Backspace" << "ab" << 0;
        QTest::newRow("Delete at the end does nothing") << "ab" << 2 << "Delete" << "ab" << 2;
        QTest::newRow("typing replaces the selection") << "hello" << 0 << "Shift+End 'x'" << "x" << 1;
        QTest::newRow("Ctrl+Backspace takes a word") << "one two" << 7 << "Ctrl+Backspace" << "one " << 4;
        QTest::newRow("Home and End of the line") << "abc\r\ndef" << 5 << "End 'X' Home 'Y'" << "abc\r\nYdefX" << 5;
        QTest::newRow("Down keeps the column past a short line")
            << "abcd\r\nx\r\nabcd" << 3 << "Down Down 'Z'" << "abcd\r\nx\r\nabcZd" << 11;
        QTest::newRow("Ctrl+Home and Ctrl+End") << "ab\r\ncd" << 1 << "Ctrl+End '!' Ctrl+Home '?'" << "?ab\r\ncd!" << 1;
        QTest::newRow("Ctrl+X and Ctrl+V move text")
            << "abcdef" << 0 << "Shift+Right Shift+Right Ctrl+X End Ctrl+V" << "cdefab" << 6;
        QTest::newRow("what arrives goes after the caret") << "ab" << 2 << "+cd 'X'" << "abXcd" << 3;
        QTest::newRow("Tab types nothing") << "ab" << 1 << "Tab" << "ab" << 1;
        QTest::newRow("Ctrl+Enter and Alt+Enter are not the box's")
            << "ab" << 1 << "Ctrl+Return Alt+Return Ctrl+Num+Enter" << "ab" << 1;
        QTest::newRow("Alt+Backspace deletes nothing") << "ab" << 2 << "Alt+Backspace" << "ab" << 2;
        QTest::newRow("Backspace takes a skin tone, then the thumb")
            << QStringLiteral("a👍🏽") << 5 << "Backspace" << QStringLiteral("a👍") << 3;
        QTest::newRow("Backspace takes an accent typed after its letter")
            << QStringLiteral("ae\u0301") << 3 << "Backspace Backspace" << "a" << 1;
        QTest::newRow("Delete takes the whole character") << QStringLiteral("👍🏽b") << 0 << "Delete" << "b" << 0;
        // Where the platform binds it, as on X11 (Ctrl+K).
        for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine)) {
            const QString name = key.toString();
            QTest::addRow("%s deletes to the end of the line", qPrintable(name))
                << "ab\r\ncd" << 1 << name << "a\r\ncd" << 1;
            QTest::addRow("%s at the end of a line does nothing, as in Qt", qPrintable(name))
                << "ab\r\ncd" << 2 << name << "ab\r\ncd" << 2;
        }
    }

    void typingAndEditing()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, steps);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        show(TextView::Lines::RunOn, text, caret);
        Act(view, steps);
        QCOMPARE(view->text(), after);
        QCOMPARE(view->cursorPosition(), caretAfter);
    }

    void selectionAndCopy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Shift+Right") << "abc" << 0 << "Shift+Right Shift+Right Ctrl+C" << "ab";
        QTest::newRow("Ctrl+A, line breaks as LF") << "a\r\nb" << 1 << "Ctrl+A Ctrl+C" << "a\nb";
        QTest::newRow("Shift+Down takes the line break") << "ab\r\ncd" << 0 << "Shift+Down Ctrl+C" << "ab\n";
        QTest::newRow("Shift+End") << "hello world" << 6 << "Shift+End Ctrl+C" << "world";
        QTest::newRow("Ctrl+Shift+Left takes a word") << "one two" << 7 << "Ctrl+Shift+Left Ctrl+C" << "two";
        // With less than a page left, to the last row at the same x, as in Qt's boxes.
        QTest::newRow("Shift+Page Down") << "1\r\n2\r\n3" << 0 << "Shift+PgDown Ctrl+C" << "1\n2\n";
        QTest::newRow("what arrives leaves the selection") << "abc" << 0 << "Shift+Right +new\r Ctrl+C" << "a";
        QTest::newRow("Right ends a selection at its end")
            << "abcd" << 0 << "Shift+Right Shift+Right Right Shift+Right Ctrl+C" << "c";
    }

    void selectionAndCopy()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, steps);
        QFETCH(QString, copied);
        QGuiApplication::clipboard()->clear();
        show(TextView::Lines::RunOn, text, caret);
        Act(view, steps);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void theMouseSelects()
    {
        show(TextView::Lines::RunOn, QStringLiteral("hello world"), 0);
        const QPoint from = view->characterRect(6).topLeft() + QPoint(1, 2);
        const QPoint to = view->characterRect(11).topLeft() + QPoint(1, 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view->anchorPosition(), 6);
        QCOMPARE(view->cursorPosition(), 11);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(2).center());
        QCOMPARE(view->textBetween(view->anchorPosition(), view->cursorPosition()), QStringLiteral("hello"));
    }

    // The usual menu: what it offers follows the selection, and its actions
    // act on the box.
    void theContextMenuActsOnTheBox()
    {
        show(TextView::Lines::RunOn, QStringLiteral("abc"), 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                offered << action->text().remove(QLatin1Char('&')) + (action->isEnabled() ? "" : " (off)");
                if (action->text() == QLatin1String("Select All"))
                    action->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        QCOMPARE(offered, (QStringList{"Cut (off)", "Copy (off)", "Paste", "Delete (off)", "Select All"}));
        QCOMPARE(view->textBetween(view->anchorPosition(), view->cursorPosition()), QStringLiteral("abc"));
    }

    void undoTakesBackTypingAsOneStep()
    {
        show(TextView::Lines::Wrap, QStringLiteral("x"), 1);
        view->setUndoEnabled(true);
        Act(view, QStringLiteral("'123' Ctrl+Z"));
        QCOMPARE(view->text(), QStringLiteral("x"));
        Act(view, QStringLiteral("Ctrl+Shift+Z"));
        QCOMPARE(view->text(), QStringLiteral("x123"));
    }

    // The send box wraps a long line at its width, at a space where there
    // is one; the receive box lets it run on and scrolls sideways.
    void wrappingOrRunningOn_data()
    {
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QString>("text");
        QTest::newRow("wraps digits without spaces") << true << QString(400, QLatin1Char('7'));
        QTest::newRow("wraps words") << true << QStringLiteral("1234 ").repeated(40);
        QTest::newRow("runs on") << false << QString(400, QLatin1Char('7'));
    }

    void wrappingOrRunningOn()
    {
        QFETCH(bool, wraps);
        QFETCH(QString, text);
        show(wraps ? TextView::Lines::Wrap : TextView::Lines::RunOn, text, 0, QSize(97, 305));
        QVERIFY(view->verticalScrollBar()->isVisible());
        QCOMPARE(view->horizontalScrollBar()->isVisible(), !wraps);
        const QRect first = view->characterRect(0);
        const QRect last = view->characterRect(text.size() - 1);
        if (wraps) {
            QVERIFY2(last.top() > first.top(), "the line did not wrap");
            QVERIFY(last.right() <= view->viewport()->width());
            for (qint64 at = 1; at < text.size(); ++at) {
                const QRect here = view->characterRect(at);
                if (here.top() > view->characterRect(at - 1).top() && text.contains(QLatin1Char(' ')))
                    QCOMPARE(text.at(at - 1), QLatin1Char(' '));
            }
        } else {
            QCOMPARE(last.top(), first.top());
            QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        }
    }

    // Editing a wrapped line rewraps it, and the lines after it keep their
    // rows.
    void wrappedRowsFollowAnEdit()
    {
        show(TextView::Lines::Wrap, QString(100, QLatin1Char('5')) + QStringLiteral("\r\nend"), 0, QSize(97, 305));
        const int endRowTop = view->characterRect(101).top();
        Act(view, QStringLiteral("'") + QString(50, QLatin1Char('6')) + QStringLiteral("'"));
        QVERIFY(view->characterRect(151).top() > endRowTop);
        QCOMPARE(view->textBetween(151, 154), QStringLiteral("end"));
        view->setSelection(0, 151);
        Act(view, QStringLiteral("Delete"));
        QCOMPARE(view->characterRect(1).top(), view->characterRect(0).top());
        QCOMPARE(view->textBetween(0, 3), QStringLiteral("end"));
    }

    // A line thousands of millions of pixels wide still scrolls to its end.
    void aLineWiderThanTheScrollRangeScrollsToItsEnd()
    {
        show(TextView::Lines::RunOn, QString(), 0);
        QFont huge = view->font();
        huge.setPixelSize(400);
        view->setFont(huge);
        const QString line = QString(6 * 1000 * 1000, QLatin1Char('W')) + QStringLiteral("!");
        view->setText(line);
        QScrollBar* bar = view->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const QRect last = view->characterRect(line.size() - 1);
        // Its end is in view (the character itself may be wider than the
        // room left of the margin, as a wide face's "!" is).
        QVERIFY2(last.right() > 0 && last.right() <= view->viewport()->width() + 1,
                 qPrintable(QStringLiteral("the last character ends at %1").arg(last.right())));
    }

    // On X11 a selection is offered at once, and a middle click pastes what
    // is offered where it clicks. Needs a platform with a primary selection.
    void thePrimarySelectionAndTheMiddleClick()
    {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection; run under X11");
        show(TextView::Lines::RunOn, QStringLiteral("alpha beta"), 0);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(7).center());
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("beta"));
        Act(view, QStringLiteral("Ctrl+Home Shift+Right Shift+Right"));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("al"));
        QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, view->characterRect(10).center() + QPoint(20, 0));
        QCOMPARE(view->text(), QStringLiteral("alpha betaal"));
        QCOMPARE(view->cursorPosition(), 12);
    }

    // A third click soon after a double click takes the whole line and its
    // line break, as in Qt's boxes, even where the line is wrapped.
    void aTripleClickSelectsTheLine()
    {
        show(TextView::Lines::Wrap, QStringLiteral("one two three four five six seven\r\nnext"), 0, QSize(97, 305));
        const QPoint second = view->characterRect(8).center();
        QVERIFY(view->characterRect(8).top() > view->characterRect(0).top());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(view->anchorPosition(), 0);
        QCOMPARE(view->cursorPosition(), 34);
    }

    // End on a wrapped row leaves the caret at the row's end, drawn there;
    // Home then goes to the same row's start.
    void endAndHomeStayOnAWrappedRow()
    {
        show(TextView::Lines::Wrap, QStringLiteral("1111 2222 3333 4444 5555"), 0, QSize(97, 305));
        const int firstRow = view->characterRect(0).top();
        Act(view, QStringLiteral("Down"));
        const int secondRow = view->characterRect(view->cursorPosition()).top();
        QVERIFY(secondRow > firstRow);
        Act(view, QStringLiteral("End"));
        QCOMPARE(view->characterRect(view->cursorPosition()).top(), secondRow);
        // Before the space where the row wrapped, as in Qt's boxes.
        QCOMPARE(view->text().at(view->cursorPosition()), QLatin1Char(' '));
        Act(view, QStringLiteral("Home"));
        QCOMPARE(view->characterRect(view->cursorPosition()).top(), secondRow);
        QVERIFY(view->cursorPosition() > 0);
        Act(view, QStringLiteral("'X'"));
        QCOMPARE(view->characterRect(view->cursorPosition() - 1).top(), secondRow);
    }

    // As in Qt's boxes, the end of a row wrapped inside a word is the next
    // row's start and shows there: End on the first row puts the caret at
    // the start of the second; Up on the first row and Down on the last
    // stay. The side-by-side test with QPlainTextEdit checks the rest.
    void theEndOfARowWrappedInsideAWordIsTheNextRowsStart()
    {
        show(TextView::Lines::Wrap, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"), 0, QSize(97, 305));
        const auto caretRect = [this] { return static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
        const QRect first = caretRect();
        Act(view, QStringLiteral("Up"));
        QCOMPARE(view->cursorPosition(), 0);
        Act(view, QStringLiteral("End"));
        QVERIFY(view->cursorPosition() > 0);
        QVERIFY(caretRect().top() > first.top());
        QCOMPARE(caretRect().left(), first.left());
        Act(view, QStringLiteral("Ctrl+End Left Down"));
        QCOMPARE(view->cursorPosition(), 35);
    }

    // A tab reaches the next stop, every 80 px from the row's start, so
    // columns from a device line up.
    void tabsReachTheirStops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("stop");
        QTest::newRow("short cell") << "a\tb" << 2 << 1;
        QTest::newRow("longer cell") << "abcdef\tb" << 7 << 1;
        QTest::newRow("second column") << "a\tbb\tc" << 5 << 2;
        QTest::newRow("cell past a stop") << QString(20, QLatin1Char('m')) + "\tc" << 21 << 0;
    }

    void tabsReachTheirStops()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, stop);
        show(TextView::Lines::RunOn, text, 0);
        const int start = view->characterRect(0).left();
        const int x = view->characterRect(column).left() - start;
        if (stop > 0)
            QCOMPARE(x, 80 * stop);
        else
            QCOMPARE(x % 80, 0);
    }

    // Text being composed shows at the caret, is not yet in the text, and
    // goes in when the input method commits it.
    void textBeingComposedShowsAndGoesInWhenCommitted()
    {
        show(TextView::Lines::RunOn, QStringLiteral("ab"), 1);
        const QImage before = view->viewport()->grab().toImage();
        QInputMethodEvent composing(QStringLiteral("xyz"), {});
        QApplication::sendEvent(view, &composing);
        QCOMPARE(view->text(), QStringLiteral("ab"));
        QVERIFY2(view->viewport()->grab().toImage() != before, "the text being composed is not shown");
        QCOMPARE(static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        QCOMPARE(static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("č"));
        QApplication::sendEvent(view, &committed);
        QCOMPARE(view->text(), QStringLiteral("ačb"));
        QCOMPARE(static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
        QCOMPARE(view->viewport()->grab().toImage().size(), before.size());
    }

    // Rows that need shaping are laid out by Qt: a row that starts with a
    // right-to-left letter runs right to left from the left edge, as in Qt's
    // boxes, and the caret after an emoji stands where the emoji's glyph ends.
    void shapedRowsPutTheCaretWhereTheGlyphsAre()
    {
        show(TextView::Lines::RunOn, QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\nab\xF0\x9F\x98\x80" "cd"), 0);
        QVERIFY(view->characterRect(0).left() > view->characterRect(3).left());
        QVERIFY(view->characterRect(0).left() < view->viewport()->width() / 2);
        QTextLayout emoji(QString::fromUtf8("ab\xF0\x9F\x98\x80"), view->font());
        emoji.beginLayout();
        emoji.createLine();
        emoji.endLayout();
        const int glyphsEnd = view->characterRect(5).left() + qRound(emoji.lineAt(0).cursorToX(4));
        QCOMPARE(view->characterRect(9).left(), glyphsEnd);
    }

    // Arabic is drawn joined, shaped whatever the application prefers for
    // its captions: the caret stands where Qt's shaped layout puts it.
    void arabicIsShaped()
    {
        const QString word = QString::fromUtf8("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85");
        show(TextView::Lines::RunOn, word, 0);
        const auto caretXs = [&word](QFont font) {
            QTextLayout layout(word, font);
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(1000);
            layout.endLayout();
            QList<int> xs;
            for (int position = 0; position <= word.size(); ++position)
                xs << qRound(layout.lineAt(0).cursorToX(position));
            return xs;
        };
        QFont shaping = view->font();
        shaping.setStyleStrategy(QFont::PreferDefault);
        QList<int> ours;
        for (int position = 0; position <= word.size(); ++position)
            ours << view->characterRect(position).left() - view->characterRect(word.size()).left();
        const QList<int> shaped = caretXs(shaping);
        for (int position = 0; position <= word.size(); ++position)
            QVERIFY2(std::abs(ours[position] - shaped[position]) <= 1, qPrintable(QString::number(position)));
    }

    // An input method hears of every move of the caret, so that its
    // candidate window follows it.
    void theInputMethodHearsOfCaretMoves()
    {
        show(TextView::Lines::RunOn, QStringLiteral("abc"), 0);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QGuiApplication::focusObject(), view);
        QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        Act(view, QStringLiteral("Right"));
        QCOMPARE(moved.size(), 1);
        Act(view, QStringLiteral("'x' Shift+End"));
        QCOMPARE(moved.size(), 3);
    }

    // Rows wrap where Qt's own plain text box wraps the same text at the
    // same width: a word that fits keeps its row, with its space past the edge.
    void rowsWrapWhereQtsBoxWraps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << QStringLiteral("one two three four five six seven eight nine ten");
        QTest::newRow("numbers") << QStringLiteral("100 200 255 0 17 42 128 64 32 16 8 4 2 1");
        QTest::newRow("digitsWithoutSpaces") << QStringLiteral("12345678901234567890123456789012345678901234567890");
    }

    void rowsWrapWhereQtsBoxWraps()
    {
        QFETCH(QString, text);
        show(TextView::Lines::Wrap, text, 0, QSize(97, 305));
        QPlainTextEdit qt(text, window.get());
        qt.setGeometry(view->geometry());
        qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        qt.show();
        qt.document()->adjustSize();
        QTextLayout* layout = qt.document()->firstBlock().layout();
        QStringList theirs;
        for (int line = 0; line < layout->lineCount(); ++line)
            theirs << text.mid(layout->lineAt(line).textStart(), layout->lineAt(line).textLength());
        QStringList ours;
        int rowStart = 0;
        for (int position = 1; position <= text.size(); ++position) {
            if (position == text.size() || view->characterRect(position).top() > view->characterRect(rowStart).top()) {
                ours << text.mid(rowStart, position - rowStart);
                rowStart = position;
            }
        }
        QCOMPARE(ours.join(QLatin1Char('|')), theirs.join(QLatin1Char('|')));
    }

    // Text dropped from another program goes in where it is dropped.
    void aDropFromElsewhereGoesInWhereItFalls()
    {
        show(TextView::Lines::RunOn, QStringLiteral("abcd"), 0);
        QMimeData dropped;
        dropped.setText(QStringLiteral("12\r\n"));
        const QPointF at = view->characterRect(2).topLeft() + QPointF(1, 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(view->text(), QStringLiteral("ab12\r\ncd"));
        QCOMPARE(view->textBetween(view->anchorPosition(), view->cursorPosition()), QStringLiteral("12\n"));
    }

    // Points anywhere, as an accessibility tool may ask for, find a position.
    void pointsFarOutsideFindAPosition()
    {
        show(TextView::Lines::Wrap, QStringLiteral("ab\r\ncd"), 0);
        QCOMPARE(view->positionAt(QPoint(INT_MIN, INT_MIN)), 0);
        QCOMPARE(view->positionAt(QPoint(INT_MAX, INT_MAX)), 5);
    }

    void accessibilityToolsReadAnEditableText()
    {
        // As a screen reader does, through the platform.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        Recorded.clear();
        const auto previous = QAccessible::installUpdateHandler(Record);
        show(TextView::Lines::RunOn, QStringLiteral("ab\r\ncd"), 1);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(view);
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QVERIFY(box->state().editable);
        QVERIFY(box->state().multiLine);
        QAccessibleTextInterface* text = box->textInterface();
        QVERIFY(text);
        QVERIFY(box->editableTextInterface());
        QCOMPARE(text->characterCount(), 5);
        QCOMPARE(text->text(0, 5), QStringLiteral("ab\ncd"));
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("ab\ncd"));
        QCOMPARE(text->cursorPosition(), 1);
        Act(view, QStringLiteral("Shift+Right"));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::make_pair(start, end), std::make_pair(1, 2));
        view->append(u"ef");
        QCOMPARE(Recorded, QStringList{QStringLiteral("ef")});
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("ab\ncdef"));
        QAccessible::installUpdateHandler(previous);
        platform->setActive(false);
    }
};

QTEST_MAIN(TextViewTest)
#include "text_view_test.moc"
