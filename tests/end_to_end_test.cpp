// SPDX-License-Identifier: MIT
#include "Form1.h"
#include "program_end.h"
#include "start_up.h"
#include "text_view.h"
#include "window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

// Starts the board as its own process, points RS232_COM1 at the device it reports, and drives
// Form1 against it.
class EndToEndTest : public QObject, private WindowDriver {
    Q_OBJECT

private:
    // The board's window in the screenshots, on the left of the terminal's.
    static constexpr int kBoardWidth = 640;
    // Used both for the board window's geometry argument and for the screenshot region.
    static constexpr int kBoardHeight = 700;

    QTemporaryDir folder;
    QProcess board;
    // All of the main board's standard output so far, collected as it arrives.
    QString boardSaid;

    // Shows the window and opens COM1 with the lists as they start, as a
    // user's first click does.
    void showAndOpen(Form1& form)
    {
        window = &form;
        form.move(kBoardWidth + 20, 10);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The lists are left as they start, so the click opens COM1 with their first settings.
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        QCOMPARE(form.portNumber(), 1);
    }

private slots:
    // Starts a board and gives the device it is on. For the screenshot the
    // board shows its window on the left, where the terminal's goes beside it.
    QString startBoard(QProcess& process, QStringList arguments)
    {
        // The file name comes from the QProcess address, so two boards running at once (board and
        // strict) each get their own file.
        const QString pathFile = folder.filePath(QStringLiteral("board%1").arg(quintptr(&process)));
        arguments << QStringLiteral("--path-file") << pathFile;
        // Without screenshots the board shows no window, and its standard output is what the tests
        // check. With screenshots its window is placed at 10,10 with the board's size.
        if (screenshot().isEmpty())
            arguments << QStringLiteral("--no-window");
        else
            arguments << QStringLiteral("-qwindowgeometry") << QStringLiteral("%1x%2+10+10").arg(kBoardWidth).arg(kBoardHeight);
        process.start(QStringLiteral(PICAXE_BOARD), arguments);
        if (!process.waitForStarted())
            return {};
        // Waits up to 100 × 100 ms for the board to write its device path.
        for (int i = 0; i < 100 && !QFile::exists(pathFile); ++i)
            QTest::qWait(100);
        QFile path(pathFile);
        // An empty string means the device is unknown; callers check isEmpty.
        return path.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(path.readAll()) : QString();
    }

    static QByteArray screenshot() { return qgetenv("PICAXE_SCREENSHOT"); }

    // Both windows as the X server shows them, the board's on the left, into
    // a file when screenshots are asked for.
    void takeScreenshot(const Form1& form, const QString& file)
    {
        if (screenshot().isEmpty())
            return;
        QTest::qWait(500);
        // The region runs from the screen's origin to ten pixels past the form's right edge. Its
        // bottom is ten pixels past the lower of the form's bottom and the board window's height
        // plus 40.
        const QRect both(0, 0, form.geometry().right() + 10, std::max(form.geometry().bottom(), kBoardHeight + 40) + 10);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).save(file));
    }

private slots:
    void initTestCase()
    {
        PrepareApplication(*qApp);
        // Closing a form in a test must not end the application while later tests still run.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(folder.isValid());
        connect(&board, &QProcess::readyReadStandardOutput, this,
                [this] { boardSaid += QString::fromUtf8(board.readAllStandardOutput()); });
        const QString device = startBoard(board, {});
        QVERIFY(!device.isEmpty());
        // The terminal finds the board's device for COM1 in this variable; the rate test swaps it
        // and restores it.
        qputenv("RS232_COM1", device.toLocal8Bit());
    }

    void cleanupTestCase()
    {
        board.terminate();
        board.waitForFinished();
    }

    void anExchangeWithTheBoard()
    {
        Form1 form;
        showAndOpen(form);

        typeLine(QStringLiteral("44"));
        QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("44 = 00101100\r\n"), 5000);
        if (screenshot().isEmpty()) {
            // The board's text is only checked when it runs without a window, since only then is
            // that text asserted.
            QTRY_VERIFY(boardSaid.contains(QStringLiteral(" 44  Q1 ○  Q2 ○  Q3 ●  Q4 ●  Q5 ○  Q6 ●  Q7 ○  Q8 ○")));
            QTRY_VERIFY(boardSaid.contains(QStringLiteral("on the wire: sent at 1200 baud: start 0, bits 0 0 1 1 0 1 0 0, "
                                                          "stop 1; sampled at 1200 baud: 0 0 1 1 0 1 0 0, latched 44")));
        }

        typeLine(QStringLiteral("255"));
        typeLine(QStringLiteral("100"));
        QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("44 = 00101100\r\n255 = 11111111\r\n100 = 01100100\r\n"), 5000);
        takeScreenshot(form, QString::fromLocal8Bit(screenshot()));

        QString expected = received();
        for (int value = 101; value < 141; ++value) {
            typeLine(QString::number(value));
            // The reply is the number, then " = ", then its value as eight binary digits: 101
            // gives "101 = 01100101".
            expected += QStringLiteral("%1 = %2\r\n").arg(value).arg(value, 8, 2, QLatin1Char('0'));
        }
        QTRY_COMPARE_WITH_TIMEOUT(received(), expected, 5000);
        // The second comparison after a pause shows that no extra bytes arrive once all forty
        // replies have come.
        QTest::qWait(300);
        QCOMPARE(received(), expected);

        QTest::mouseClick(control<QPushButton>("Command5"), Qt::LeftButton);
        // Command5 leaves a single space in both the received text and Text1.
        QCOMPARE(received(), QStringLiteral(" "));
        QCOMPARE(control<TextView>("Text1")->text(), QStringLiteral(" "));
        const auto command3 = control<QPushButton>("Command3");
        // Clicking Command3 ends the program with exit code 0.
        QCOMPARE(RunUntilTheProgramEnds(&form, [command3] { QTest::mouseClick(command3, Qt::LeftButton); }), 0);
    }

    // A board that listens at 2400 baud only, and a terminal at 1200: 44
    // arrives as the two bytes a UART at 2400 samples from it.
    void aBoardAtAnotherRateGarblesTheBytes()
    {
        QProcess strict;
        QString strictSaid;
        connect(&strict, &QProcess::readyReadStandardOutput, this,
                [&] { strictSaid += QString::fromUtf8(strict.readAllStandardOutput()); });
        // The main board's device is kept so it can be restored once the strict board is done.
        const QByteArray usual = qgetenv("RS232_COM1");
        // --baud 2400 makes this board listen at 2400 only, while the form sends at 1200.
        const QString device = startBoard(strict, {QStringLiteral("--baud"), QStringLiteral("2400")});
        QVERIFY(!device.isEmpty());
        qputenv("RS232_COM1", device.toLocal8Bit());
        {
            Form1 form;
            showAndOpen(form);
            typeLine(QStringLiteral("44"));
            QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("224 = 11100000\r\n134 = 10000110\r\n"), 5000);
            if (screenshot().isEmpty())
                QTRY_VERIFY(strictSaid.contains(
                    QStringLiteral("settings differ: the terminal sends 1200 baud, the board listens at 2400")));
            else
                takeScreenshot(form, QFileInfo(QString::fromLocal8Bit(screenshot())).dir().filePath(QStringLiteral("lesson.png")));
            // The form closes, and its scope ends, before the variable is restored and the strict
            // board is stopped.
            QVERIFY(form.close());
        }
        qputenv("RS232_COM1", usual);
        strict.terminate();
        strict.waitForFinished();
    }

    // The terminal ended and started again: the board is still there.
    void theBoardOutlivesTheTerminalClosingThePort()
    {
        Form1 form;
        showAndOpen(form);
        typeLine(QStringLiteral("255"));
        // The board still answers after the earlier tests' forms closed the port.
        QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("255 = 11111111\r\n"), 5000);
        QVERIFY(form.close());
    }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
