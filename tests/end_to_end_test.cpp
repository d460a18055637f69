#include "Form1.h"
#include "program_end.h"
#include "start_up.h"
#include "text_view.h"
#include "window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class EndToEndTest : public QObject, private WindowDriver {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QProcess board;
    QString boardSaid;

    // Shows the window and opens COM1 with the lists as they start, as a
    // user's first click does.
    void showAndOpen(Form1& form)
    {
        window = &form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        QCOMPARE(form.portNumber(), 1);
    }

private slots:
    void initTestCase()
    {
        PrepareApplication(*qApp);
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(folder.isValid());
        const QString pathFile = folder.filePath(QStringLiteral("board"));
        connect(&board, &QProcess::readyReadStandardOutput, this,
                [this] { boardSaid += QString::fromUtf8(board.readAllStandardOutput()); });
        board.start(QStringLiteral(PICAXE_BOARD), {QStringLiteral("--path-file"), pathFile});
        QVERIFY(board.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pathFile), 10000);
        QFile path(pathFile);
        QVERIFY(path.open(QIODevice::ReadOnly));
        qputenv("RS232_COM1", path.readAll());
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
        QTRY_VERIFY(boardSaid.contains(QStringLiteral(" 44  Q1 ○  Q2 ○  Q3 ●  Q4 ●  Q5 ○  Q6 ●  Q7 ○  Q8 ○")));

        typeLine(QStringLiteral("100"));
        typeLine(QStringLiteral("255"));
        QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("44 = 00101100\r\n100 = 01100100\r\n255 = 11111111\r\n"), 5000);
        const QByteArray screenshot = qgetenv("PICAXE_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(form.grab().save(QString::fromLocal8Bit(screenshot)));

        QString expected = received();
        for (int value = 101; value < 141; ++value) {
            typeLine(QString::number(value));
            expected += QStringLiteral("%1 = %2\r\n").arg(value).arg(value, 8, 2, QLatin1Char('0'));
        }
        QTRY_COMPARE_WITH_TIMEOUT(received(), expected, 5000);
        QTest::qWait(300);
        QCOMPARE(received(), expected);

        QTest::mouseClick(control<QPushButton>("Command5"), Qt::LeftButton);
        QCOMPARE(received(), QStringLiteral(" "));
        QCOMPARE(control<TextView>("Text1")->text(), QStringLiteral(" "));
        const auto command3 = control<QPushButton>("Command3");
        QCOMPARE(RunUntilTheProgramEnds(&form, [command3] { QTest::mouseClick(command3, Qt::LeftButton); }), 0);
    }

    // The terminal ended and started again: the board is still there.
    void theBoardOutlivesTheTerminalClosingThePort()
    {
        Form1 form;
        showAndOpen(form);
        typeLine(QStringLiteral("255"));
        QTRY_COMPARE_WITH_TIMEOUT(received(), QStringLiteral("255 = 11111111\r\n"), 5000);
        QVERIFY(form.close());
    }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
