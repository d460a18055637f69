// SPDX-License-Identifier: MIT
#include "window_driver.h"

#include "terminal_rules.h"
#include "text_view.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

void WindowDriver::typeLine(const QString& line) const
{
    // Each character of the line arrives at the send box as its own key event, and Return then
    // ends the line as a user's Enter would.
    auto* text1 = control<TextView>("Text1");
    QTest::keyClicks(text1, line);
    QTest::keyClick(text1, Qt::Key_Return);
}

void WindowDriver::click(const char* button) const { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

void WindowDriver::tick() const
{
    auto* timer = control<QTimer>("Timer1");
    // QTimer runs its timeout on a timer event that carries its own id, so sending one directly
    // runs the handler now rather than after the interval.
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

QString WindowDriver::received() const { return control<TextView>("Text4")->text(); }

QString ShownFor(const QByteArray& bytes)
{
    QString text;
    // Each byte is mapped by ReceivedCharacter. A newline becomes "\r\n", and an empty result adds
    // nothing, so "a\n" is shown as "a\r\n".
    for (const char byte : bytes) {
        const auto character = ReceivedCharacter(static_cast<unsigned char>(byte));
        if (character == u'\n')
            text += QLatin1String("\r\n");
        else if (character)
            text += QChar(*character);
    }
    return text;
}

CapturedStandardError::CapturedStandardError()
{
    file_.open();
    // The flush sends output that was buffered earlier to the real standard error, not to the
    // file.
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(file_.handle(), 2);
}

CapturedStandardError::~CapturedStandardError()
{
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

QString CapturedStandardError::said()
{
    // The flush writes out buffered text, and reading then starts from the file's start, so the
    // result holds everything written since construction.
    std::fflush(stderr);
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
}
