// SPDX-License-Identifier: MIT
// The board in a window of its own: the eight outputs Q1 to Q8 as lamps, the
// last byte latched in decimal and binary, the device the terminal must
// open, the timing diagrams of a byte picked from the last 16 that arrived,
// and a short log of what arrived and what was answered, newest last.
#pragma once

#include "session.h"

#include <QWidget>

#include <array>
#include <deque>

class Lamp;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class RegisterDiagram;
class WireDiagram;

class BoardWindow : public QWidget, public BoardSession::View {
    Q_OBJECT

public:
    explicit BoardWindow(const QString& device);

    void latched(std::uint8_t byte, const Cd4094& chip, const std::string& reply) override;
    void settingsDiffer(const LineSetup& terminal, const LineSetup& board) override;
    void garbled() override;
    void arrived(const Arrival& arrival) override;
    // A line for the log.
    void note(const QString& line);

private:
    void showArrival(int row);

    // The diagrams can show this many of the latest arrivals.
    static constexpr std::size_t kArrivalsKept = 16;

    std::array<Lamp*, 8> lamps_{};
    QLabel* latchedByte_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    std::deque<Arrival> arrivals_;
    QListWidget* arrivalList_ = nullptr;
    WireDiagram* wire_ = nullptr;
    RegisterDiagram* register_ = nullptr;
};
