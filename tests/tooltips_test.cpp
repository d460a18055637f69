// What Label1's tooltip and Combo1's items say, with the real library on
// pseudo-terminals: why an open failed, which device is open with which
// settings, that the device went away, and which device each COMn is.
#include "Form1.h"
#include "Module1.h"
#include "pseudo_terminal.h"
#include "start_up.h"
#include "window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <memory>

class ToolTipsTest : public QObject, private WindowDriver {
    Q_OBJECT

private:
    std::unique_ptr<Form1> form;
    std::unique_ptr<PseudoTerminal> cable;
    std::unique_ptr<CapturedStandardError> standardError;

    QString device() const { return QString::fromStdString(cable->device()); }

    void setList(int number, const QString& text)
    {
        auto* list = control<QComboBox>(QByteArray("Combo" + QByteArray::number(number)).constData());
        list->setEditText(text);
    }

    QString toolTip() const { return control<QLabel>("Label1")->toolTip(); }

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void init()
    {
        cable = std::make_unique<PseudoTerminal>();
        cable->becomePort(1);
        standardError = std::make_unique<CapturedStandardError>();
        form = std::make_unique<Form1>();
        window = form.get();
        form->show();
    }

    void cleanup()
    {
        form.reset();
        standardError.reset();
        cable.reset();
    }

    void afterAnOpen_data()
    {
        QTest::addColumn<QString>("list1");
        QTest::addColumn<QString>("list3");
        QTest::addColumn<QString>("list6");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("toolTip");
        // The holder is port 2 of this program; where its lock file lies is the system's.
        const QString busy = QStringLiteral("COM1 (%1): the port is busy: program %2 has it locked (");
        QTest::newRow("success") << "1 COM1" << "0 no parity" << "1 buffer" << false << ""
                                 << "COM1: %1, 1200 baud, 8 data bits, no parity, 1 stop bit";
        QTest::newRow("no such device") << "1 COM1" << "0 no parity" << "1 buffer" << false
                                        << "/dev/no-such-serial-device"
                                        << "COM1 (%1): the device does not exist; is the cable plugged in?";
        QTest::newRow("busy") << "1 COM1" << "0 no parity" << "1 buffer" << true << "" << busy;
        QTest::newRow("refused settings") << "1 COM1" << "1 odd" << "1 buffer" << false << ""
                                          << "COM1 (%1): refuses these line settings: 8 data bits with odd parity";
        QTest::newRow("port 0") << "8 COM8" << "0 no parity" << "1 buffer" << false << ""
                                << "The port \"8 COM8\" names no port: the port is its number And 7, which is 0. "
                                   "Pick COM1 to COM7.";
        QTest::newRow("setting too wide") << "1 COM1" << "0 no parity" << "100000 buf" << false << ""
                                          << "The buffer number \"100000 buf\" does not fit: it must lie within "
                                             "-32768 to 32767.";
    }

    void afterAnOpen()
    {
        QFETCH(QString, list1);
        QFETCH(QString, list3);
        QFETCH(QString, list6);
        QFETCH(bool, held);
        QFETCH(QString, device);
        QFETCH(QString, toolTip);
        if (!device.isEmpty())
            qputenv("RS232_COM1", device.toLocal8Bit());
        else
            device = this->device();
        // Another holder of the device: port 2 of the same library.
        if (held) {
            cable->becomePort(2);
            QCOMPARE(Module1::OPENCOM(2, 1200, 0, 8, 0, 100, 1), std::int16_t(1));
        }
        setList(1, list1);
        setList(3, list3);
        setList(6, list6);
        click("Command1");
        if (held) {
            const QString start = toolTip.arg(device).arg(QCoreApplication::applicationPid());
            QVERIFY2(this->toolTip().startsWith(start), qPrintable(this->toolTip()));
            Module1::CLOSECOM(2);
        } else {
            QCOMPARE(this->toolTip(), toolTip.contains(QLatin1String("%1")) ? toolTip.arg(device) : toolTip);
        }
    }

    void aPulledCableIsToldAtTheNextTick()
    {
        click("Command1");
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
        tick();
        QVERIFY(toolTip().startsWith(QStringLiteral("COM1: ")));
        cable->hangUp();
        tick();
        QCOMPARE(toolTip(), QStringLiteral("COM1 (%1): the device went away (cable pulled?); receiving stopped, open "
                                           "the port again when it is back. Plug the cable back in and click "
                                           "\"Otevřít COM\".")
                                .arg(device()));
        QCOMPARE(control<QLabel>("Label1")->text(), QStringLiteral("COM open"));
    }

    void eachPortItemNamesItsDeviceWhenTheListOpens()
    {
        qputenv("RS232_COM2", "/dev/no-such-serial-device");
        auto* combo1 = control<QComboBox>("Combo1");
        combo1->showPopup();
        QCOMPARE(combo1->itemData(0, Qt::ToolTipRole).toString(), device());
        QCOMPARE(combo1->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("/dev/no-such-serial-device, which does not exist"));
        combo1->hidePopup();

        // Read again each time it opens.
        PseudoTerminal other;
        other.becomePort(2);
        combo1->showPopup();
        QCOMPARE(combo1->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(other.device()));
        combo1->hidePopup();
        qunsetenv("RS232_COM2");
    }
};

QTEST_MAIN(ToolTipsTest)
#include "tooltips_test.moc"
