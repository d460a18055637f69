// SPDX-License-Identifier: MIT
// The real window where no RS232 library is to be found: it works on and
// says why no port opens.
#include "Form1.h"
#include "start_up.h"
#include "window_driver.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class Form1WithoutTheLibraryTest : public QObject, private WindowDriver {
    Q_OBJECT

private slots:
    void aClickReadsComChybaAndTheTooltipNamesTheLibrary()
    {
        Form1 form;
        window = &form;
        form.show();
        click("Command1");
        auto* label = control<QLabel>("Label1");
        QCOMPARE(label->text(), QStringLiteral("COM chyba"));
        QVERIFY2(label->toolTip().contains(QLatin1String("The serial library RS232 cannot be loaded")),
                 qPrintable(label->toolTip()));
        typeLine(QStringLiteral("44"));
        tick();
        QCOMPARE(received(), QString());
        QVERIFY(form.isVisible());
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    Form1WithoutTheLibraryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form1_missing_library_test.moc"
