// SPDX-License-Identifier: MIT
// A push button whose caption wraps onto more lines when it does not fit on
// one, as the captions of the tall buttons of this window are drawn to do.
#pragma once

#include <QPushButton>

class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
