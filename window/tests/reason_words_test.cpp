// SPDX-License-Identifier: MIT
// The window words the library's reasons from their codes, to translate
// them; in English its words must be the library's own, for every code the
// library has, so that a new reason never shows as "reason 35" in the window.
#include "reasons.h"
#include "tooltip_words.h"

#include <QTest>

class ReasonWordsTest : public QObject {
    Q_OBJECT

private slots:
    void everyReasonReadsAsTheLibraryWritesIt_data()
    {
        QTest::addColumn<QStringList>("details");
        QTest::newRow("one, even parity, one and a half")
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
        QTest::newRow("several, no parity, one against two")
            << QStringList{QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("2")};
    }

    void everyReasonReadsAsTheLibraryWritesIt()
    {
        QFETCH(QStringList, details);
        const std::string device = "/dev/ttyUSB0";
        int codes = 0;
        for (std::int32_t code = 1; code < 256; ++code) {
            Said said{static_cast<Reason>(code), {}};
            for (const QString& detail : details)
                said.details.push_back(detail.toStdString());
            const std::string library = Words(said, device);
            if (library.empty())
                continue;
            ++codes;
            const QString window = ReportInWords(1, code, QStringList{QString::fromStdString(device)} + details);
            QCOMPARE(window, QStringLiteral("COM1 (%1): %2").arg(QString::fromStdString(device), QString::fromStdString(library)));
        }
        QVERIFY(codes >= RS232_CONTROL_NOT_SENT);
    }
};

QTEST_GUILESS_MAIN(ReasonWordsTest)
#include "reason_words_test.moc"
