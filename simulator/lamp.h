// SPDX-License-Identifier: MIT
// One output of the CD4094 as a lamp: lit or dark. Accessibility tools see
// an indicator named after the output (Q1 ... Q8), checked when lit, with
// the value "on" or "off".
#pragma once

#include <QWidget>

class Lamp : public QWidget {
    Q_OBJECT

public:
    explicit Lamp(const QString& name, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};
