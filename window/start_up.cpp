// SPDX-License-Identifier: MIT
#include "start_up.h"

#include <QApplication>
#include <QFont>

void PrepareApplication(QApplication& application)
{
    // Only the style strategy changes; the family and size stay the application's.
    QFont font = application.font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    application.setFont(font);
}
