// The board in a window of its own: the eight outputs Q1 to Q8 as lamps, the
// last byte latched in decimal and binary, the device the terminal must
// open, and a short log of what arrived and what was answered, newest last.
#pragma once

#include "session.h"

#include <QWidget>

#include <array>

class Lamp;
class QLabel;
class QPlainTextEdit;

class BoardWindow : public QWidget, public BoardSession::View {
    Q_OBJECT

public:
    explicit BoardWindow(const QString& device);

    void latched(std::uint8_t byte, const Cd4094& chip, const std::string& reply) override;
    void note(const std::string& line) override;

private:
    std::array<Lamp*, 8> lamps_{};
    QLabel* latchedByte_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
};
