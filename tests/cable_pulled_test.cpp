#include "Form1.h"
#include "box_text.h"
#include "pseudo_terminal.h"
#include "start_up.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Standard error goes to a file while it lives.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedStandardError()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QString said()
    {
        std::fflush(stderr);
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

class CablePulledTest : public QObject {
    Q_OBJECT

private:
    Form1 form;

    template <typename Control>
    Control* control(const char* name) { return form.findChild<Control*>(QLatin1String(name)); }

    QString received() { return BoxText(control<QPlainTextEdit>("Text4")); }

private slots:
    void initTestCase()
    {
        PrepareApplication(*qApp);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    void theWindowSurvivesTheDeviceVanishingAndOpensItWhenBack()
    {
        auto cable = std::make_unique<PseudoTerminal>();
        cable->becomePort(1);
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        cable->write("abc\r");
        QTRY_COMPARE(received(), QStringLiteral("abc\r\n"));

        CapturedStandardError standardError;
        cable->write("def");
        QTest::qWait(200);
        cable->hangUp();
        QTRY_VERIFY(standardError.said().contains(QStringLiteral("went away")));
        QTRY_COMPARE(received(), QStringLiteral("abc\r\ndef"));

        const double before = ProcessorSeconds();
        QTest::qWait(1000);
        const double spent = ProcessorSeconds() - before;
        QVERIFY2(spent < 0.5, qPrintable(QStringLiteral("%1 s of processor in a second after the device went").arg(spent)));

        QTest::keyClicks(control<QPlainTextEdit>("Text1"), QStringLiteral("44"));
        QTest::keyClick(control<QPlainTextEdit>("Text1"), Qt::Key_Return);
        QTest::qWait(250);
        QCOMPARE(received(), QStringLiteral("abc\r\ndef"));
        QCOMPARE(standardError.said().count(QLatin1Char('\n')), 1);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));

        cable.reset();
        PseudoTerminal back;
        back.becomePort(1);
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        back.write("x\r");
        QTRY_COMPARE(received(), QStringLiteral("abc\r\ndefx\r\n"));
        QTest::keyClicks(control<QPlainTextEdit>("Text1"), QStringLiteral("55"));
        QTest::keyClick(control<QPlainTextEdit>("Text1"), Qt::Key_Return);
        QCOMPARE(back.read(1, std::chrono::milliseconds(2000)), std::vector<unsigned char>{55});
    }
};

QTEST_MAIN(CablePulledTest)
#include "cable_pulled_test.moc"
