#include "board_window.h"

#include "lamp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <bitset>

BoardWindow::BoardWindow(const QString& device)
{
    setWindowTitle(QStringLiteral("PICAXE + CD4094"));
    auto* layout = new QVBoxLayout(this);

    auto* where = new QLabel(QStringLiteral("Open in the terminal: %1").arg(device));
    where->setObjectName(QStringLiteral("device"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);

    auto* row = new QHBoxLayout;
    for (std::size_t q = 0; q < lamps_.size(); ++q) {
        lamps_[q] = new Lamp(QStringLiteral("Q%1").arg(q + 1));
        row->addWidget(lamps_[q]);
    }
    layout->addLayout(row);

    latchedByte_ = new QLabel(QStringLiteral("Latched: nothing yet"));
    latchedByte_->setObjectName(QStringLiteral("latched"));
    layout->addWidget(latchedByte_);

    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("log"));
    log_->setAccessibleName(QStringLiteral("Log"));
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(200);
    log_->setMinimumHeight(150);
    layout->addWidget(log_);
}

void BoardWindow::latched(std::uint8_t byte, const Cd4094& chip, const std::string& reply)
{
    for (std::size_t q = 0; q < lamps_.size(); ++q)
        lamps_[q]->setOn(chip.outputs()[q]);
    latchedByte_->setText(QStringLiteral("Latched: %1 = %2").arg(byte).arg(QString::fromStdString(std::bitset<8>(byte).to_string())));
    note("received " + std::to_string(byte) + ", answered \"" + reply.substr(0, reply.size() - 2) + "\"");
}

void BoardWindow::note(const std::string& line)
{
    log_->appendPlainText(QString::fromStdString(line));
}
