// SPDX-License-Identifier: MIT
#include "key_steps.h"

#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QWidget>

void ActOut(QWidget* target, const QString& steps, const std::function<bool(const QString&)>& ownStep)
{
    // Steps are split on spaces, so typed text cannot hold a space.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (ownStep && ownStep(step))
            continue;
        if (step.startsWith(QLatin1Char('\''))) {
            // Drops the first and last characters: 'abc' types abc.
            QTest::keyClicks(target, step.mid(1, step.size() - 2));
            continue;
        }
        // Only the first key of the sequence is used; a failed QVERIFY2 ends ActOut there.
        const QKeyCombination key = QKeySequence::fromString(step)[0];
        QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
}
