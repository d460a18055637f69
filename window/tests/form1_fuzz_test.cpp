// SPDX-License-Identifier: MIT
// Random edits of the send box, random texts in the six lists, random clicks
// and random values from the line, for a bounded number of rounds: the window
// must not crash, and every call it makes to the library must stay within
// the library's documented ranges.
#include "Form1.h"
#include "fake_rs232_control.h"
#include "start_up.h"
#include "text_view.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

// Texts that look like radix prefixes, exponents, values just past the 16- and 32-bit limits, line
// ends and list items, so random texts reach the window's parsing edges.
const QStringList kPieces = {"&H", "&O", "E", "d", "+", "-", ".", " ", "\t", "\n", "\r", "9", "0", "7",
                             "FFFF", "1E400", "9E9", "99999999999", "100000", "2147483648", "-32769",
                             "COM", "č", "\u2029", "1 COM1", "115200", "5 bits", "1 stop1.5"};

class Fuzz {
public:
    // A fixed seed makes every run replay the same rounds, so a failing round number can be
    // reproduced.
    explicit Fuzz(unsigned seed) : random_(seed) {}

    // Uniform over 0..limit-1, so limit must be at least 1.
    int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }

    QString text()
    {
        QString text;
        // Zero to five parts. One part in four is a single random UTF-16 unit below 0x3000, and
        // the rest are picked from kPieces; zero parts gives an empty text.
        for (int part = below(6); part > 0; --part)
            text += below(4) == 0 ? QString(QChar(char16_t(below(0x3000)))) : kPieces.at(below(int(kPieces.size())));
        return text;
    }

private:
    std::mt19937 random_;
};

// Checks each logged call against the library's ranges and remembers which port the last open left
// open, so that reads can be matched to it.
struct Check {
    int openPort = 0;
    QString fault;

    void line(const QString& call, int openResult)
    {
        // A call is its routine name followed by space-separated numbers; a word past the end
        // reads as an empty string, which toLongLong turns into 0.
        const QStringList words = call.split(QLatin1Char(' '));
        const auto number = [&](int at) { return words.value(at).toLongLong(); };
        const auto inRange = [&](int at, long long low, long long high) {
            if (number(at) < low || number(at) > high)
                fault = QStringLiteral("%1: argument %2 outside %3..%4").arg(call).arg(at).arg(low).arg(high);
        };
        if (words[0] == QLatin1String("OPENCOM")) {
            inRange(1, 1, 7);
            for (int at : {3, 4, 5, 6, 7})
                inRange(at, -32768, 32767);
            inRange(2, -2147483648LL, 2147483647LL);
            // Any nonzero open result counts as open, -1 included. After a zero result no port is
            // open, so any READBYTE that follows is a fault.
            openPort = openResult != 0 ? int(number(1)) : 0;
        } else if (words[0] == QLatin1String("SENDBYTE")) {
            inRange(1, 0, 7);
            inRange(2, 0, 255);
        } else if (words[0] == QLatin1String("READBYTE")) {
            // A read must name exactly the port that the last successful OPENCOM opened.
            if (openPort == 0 || number(1) != openPort)
                fault = QStringLiteral("%1 while the open port is %2").arg(call).arg(openPort);
        } else if (words[0] == QLatin1String("CLOSECOM")) {
            inRange(1, 0, 7);
        } else {
            fault = QStringLiteral("%1: a routine the window never calls").arg(call);
        }
    }
};

} // namespace

class Form1FuzzTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The same application setup as the program, so the window is tested as it runs.
        PrepareApplication(*qApp);
        // Closing the form must not end the test's event loop.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void randomUseStaysWithinTheLibrarysRanges()
    {
        // A positive PICAXE_FUZZ_ROUNDS replaces the default of 3000 rounds.
        const int rounds = qEnvironmentVariableIntValue("PICAXE_FUZZ_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("PICAXE_FUZZ_ROUNDS") : 3000;
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* text1 = form.findChild<TextView*>("Text1");
        auto* timer = form.findChild<QTimer*>("Timer1");
        const QList<QComboBox*> lists = form.findChildren<QComboBox*>();
        QCOMPARE(lists.size(), 6);

        Fuzz fuzz(20261213);
        Check check;
        for (int round = 0; round < rounds; ++round) {
            // Clears the call log so that each round checks only its own calls.
            FakeRs232::Forget();
            int openResult = 1;
            switch (fuzz.below(8)) {
            case 0:
                lists.at(fuzz.below(6))->setEditText(fuzz.text());
                break;
            case 1:
                // Gives -1, 0 or 1, and Check::line reads -1 and 1 as open.
                openResult = fuzz.below(3) - 1;
                FakeRs232::SetOpenResult(static_cast<std::int16_t>(openResult));
                QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
                break;
            case 2:
                text1->replace(text1->cursorPosition(), text1->cursorPosition(), fuzz.text());
                break;
            case 3: {
                // The range is one past the text's length, so below(length) picks positions from 0
                // through the length and both ends of replace can reach the end of the text.
                const int length = int(text1->length()) + 1;
                text1->replace(fuzz.below(length), fuzz.below(length), QString());
                break;
            }
            case 4:
                QTest::keyClick(text1, fuzz.below(2) ? Qt::Key_Return : Qt::Key_Backspace);
                break;
            case 5: {
                // Values are queued only when the fake library reports it is loaded. Half are
                // bytes 0..255; the rest come from -35000..34999 and wrap into 16 bits. Every -1
                // is removed.
                if (FakeRs232::IsLoaded()) {
                    std::vector<std::int16_t> values;
                    for (int count = fuzz.below(40); count > 0; --count)
                        values.push_back(static_cast<std::int16_t>(fuzz.below(2) ? fuzz.below(256) : fuzz.below(70000) - 35000));
                    values.erase(std::remove(values.begin(), values.end(), -1), values.end());
                    FakeRs232::Queue(values);
                }
                // Sending the timer's own event to Timer1 runs one tick at once, without waiting
                // for the interval.
                QTimerEvent event(timer->timerId());
                QCoreApplication::sendEvent(timer, &event);
                break;
            }
            case 6:
                QTest::mouseClick(form.findChild<QPushButton*>(fuzz.below(2) ? "Command2" : "Command5"), Qt::LeftButton);
                break;
            default:
                text1->setText(fuzz.text());
            }
            // Each call logged this round is checked in order, and the first fault fails the test
            // with its round number.
            for (const QString& call : QString::fromStdString(FakeRs232::Calls()).split('\n', Qt::SkipEmptyParts)) {
                check.line(call, openResult);
                QVERIFY2(check.fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(check.fault)));
            }
        }
        // Drain what the last round queued, so nothing is left for a later test.
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }
};

QTEST_MAIN(Form1FuzzTest)
#include "form1_fuzz_test.moc"
