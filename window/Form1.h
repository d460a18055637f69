// SPDX-License-Identifier: MIT
// The terminal's one window: six lists for the port and the line settings,
// the open button and its status, the send box, the receive box, the clear
// buttons and the exit button, and the timer that polls the port.
#pragma once

#include "Module1.h"
#include "receive_feed.h"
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

    // Holds every other control, with no caption.
    QGroupBox* Frame1 = nullptr;
    // Combo1 to Combo6: the port, baud rate, parity code, data bits,
    // stop-bits code and buffer number, read when Command1 is clicked.
    std::array<QComboBox*, 6> Combo{};
    // "Otevřít COM": opens the port that the lists name.
    QPushButton* Command1 = nullptr;
    // "Smazat zápis": clears the send box.
    QPushButton* Command2 = nullptr;
    // "Ukončit program": closes the port and ends the program at once.
    QPushButton* Command3 = nullptr;
    // "Smazat čtení": sets the receive box to a single space.
    QPushButton* Command4 = nullptr;
    // "Smazat vše": sets both boxes to a single space.
    QPushButton* Command5 = nullptr;
    // The outcome of the last open: "Not open", "COM open" or "COM chyba".
    QLabel* Label1 = nullptr;
    // "Zápis do PICAXE", over the send box.
    QLabel* Label2 = nullptr;
    // "Čtení z PICAXE", over the receive box.
    QLabel* Label5 = nullptr;
    // The send box: each line ended with Enter goes out as one byte.
    TextView* Text1 = nullptr;
    // The receive box: what the device sends, as characters.
    TextView* Text4 = nullptr;
    // Polls the port every tick and takes what waits into the receive box.
    QTimer* Timer1 = nullptr;

    std::optional<ReceiveFeed> received_;
    // How many reports the library had made for PortNumber when the window
    // last looked.
    std::int32_t reportsSeen_ = 0;
};
