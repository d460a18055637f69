// SPDX-License-Identifier: MIT
// The terminal's one window: six lists for the port and the line settings,
// the open button and its status, the send box, the receive box, the clear
// buttons and the exit button, and the timer that polls the port.
#pragma once

#include "Module1.h"
#include "receive_box.h"
#include "terminal_rules.h"
#include "text_view.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class Form1 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int PortNumber READ portNumber)

public:
    Form1();

    // The port the window works with, 1 to 7, or 0 for none.
    int portNumber() const { return PortNumber; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void placeControls();
    void chainTabOrder();
    void connectEvents();

    void Command1_Click();
    void Combo1_DropDown();
    void Timer1_Timer();
    void Text1_Change();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

    void explainOpen(const std::optional<OpenArguments>& call, std::int16_t outcome, const QString& whyNot);
    QString lastReport(std::int16_t port, const Module1::Report& report) const;
    QString deviceNow(std::int16_t port) const;
    void noticeReports();

    std::int16_t PortNumber = 0;

    QGroupBox* Frame1 = nullptr;
    std::array<QComboBox*, 6> Combo{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    TextView* Text1 = nullptr;
    TextView* Text4 = nullptr;
    QTimer* Timer1 = nullptr;

    std::optional<ReceiveBox> received_;
    // How many reports the library had made for PortNumber when the window
    // last looked.
    std::int32_t reportsSeen_ = 0;
};
