// SPDX-License-Identifier: MIT
// An editable list that says when it is about to drop down, so that its
// items can be brought up to date first.
#pragma once

#include <QComboBox>

class DropDownList : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit droppingDown();
        QComboBox::showPopup();
    }

signals:
    void droppingDown();
};
