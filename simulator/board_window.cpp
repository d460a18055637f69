// SPDX-License-Identifier: MIT
#include "board_window.h"

#include "frame_role.h"

#include "board_words.h"
#include "diagrams.h"
#include "lamp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <bitset>

BoardWindow::BoardWindow(const QString& device)
{
    AnnounceWindowsAsFrames();
    setWindowTitle(QStringLiteral("PICAXE + CD4094"));
    auto* layout = new QVBoxLayout(this);

    // The label is selectable so the device name can be copied into the terminal.
    auto* where = new QLabel(tr("Open in the terminal: %1").arg(device));
    where->setObjectName(QStringLiteral("device"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);

    auto* row = new QHBoxLayout;
    // Lamps go left to right from Q1 to Q8, and index q stands for Q(q+1).
    for (std::size_t q = 0; q < lamps_.size(); ++q) {
        lamps_[q] = new Lamp(QStringLiteral("Q%1").arg(q + 1));
        row->addWidget(lamps_[q]);
    }
    layout->addLayout(row);

    latchedByte_ = new QLabel(tr("Latched: nothing yet"));
    latchedByte_->setObjectName(QStringLiteral("latched"));
    layout->addWidget(latchedByte_);

    auto* diagrams = new QHBoxLayout;
    arrivalList_ = new QListWidget;
    arrivalList_->setObjectName(QStringLiteral("arrivals"));
    arrivalList_->setAccessibleName(tr("Bytes that arrived"));
    // The list is capped at a quarter more than the width of its widest possible entry.
    arrivalList_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255 → 255, 255")) * 5 / 4);
    diagrams->addWidget(arrivalList_);
    auto* pictures = new QVBoxLayout;
    wire_ = new WireDiagram;
    register_ = new RegisterDiagram;
    for (Diagram* diagram : {static_cast<Diagram*>(wire_), static_cast<Diagram*>(register_)}) {
        auto* heading = new QLabel(diagram->accessibleName());
        heading->setIndent(GlyphInset(heading->font()));
        heading->setBuddy(diagram);
        pictures->addWidget(heading);
        pictures->addWidget(diagram);
    }
    // A stretch of 1 gives the diagrams all the width the list doesn't take.
    diagrams->addLayout(pictures, 1);
    layout->addLayout(diagrams);
    connect(arrivalList_, &QListWidget::currentRowChanged, this, &BoardWindow::showArrival);

    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("log"));
    log_->setAccessibleName(tr("Log"));
    log_->setReadOnly(true);
    // Past 200 lines the oldest lines are dropped.
    log_->setMaximumBlockCount(200);
    log_->setMinimumHeight(log_->fontMetrics().lineSpacing() * 4);
    layout->addWidget(log_);
}

void BoardWindow::latched(std::uint8_t byte, const Cd4094& chip, const std::string& reply)
{
    for (std::size_t q = 0; q < lamps_.size(); ++q)
        lamps_[q]->setOn(chip.outputs()[q]);
    // std::bitset writes the most significant bit first, so 44 shows as "44 = 00101100".
    latchedByte_->setText(tr("Latched: %1 = %2").arg(byte).arg(QString::fromStdString(std::bitset<8>(byte).to_string())));
    note(LatchedInWords(byte, reply));
}

void BoardWindow::settingsDiffer(const LineSetup& terminal, const LineSetup& board)
{
    note(SettingsDifferInWords(terminal, board));
}

void BoardWindow::garbled() { note(GarbledInWords()); }

void BoardWindow::note(const QString& line) { log_->appendPlainText(line); }

void BoardWindow::arrived(const Arrival& arrival)
{
    // arrivals_ and the list stay the same length and order, so a list row is also an index into
    // arrivals_.
    arrivals_.push_back(arrival);
    arrivalList_->addItem(ArrivalInShort(arrival));
    if (arrivals_.size() > kArrivalsKept) {
        arrivals_.pop_front();
        // takeItem hands the item over without freeing it, so it is deleted here.
        delete arrivalList_->takeItem(0);
    }
    arrivalList_->setCurrentRow(arrivalList_->count() - 1);
    // currentRowChanged fires only when the row number changes. The direct call updates the
    // diagrams even when the new last row has the same number as the old current row.
    showArrival(arrivalList_->count() - 1);
}

void BoardWindow::showArrival(int row)
{
    // A row of -1, meaning no current item, or any row past the kept arrivals, leaves the diagrams
    // as they are.
    if (row < 0 || static_cast<std::size_t>(row) >= arrivals_.size())
        return;
    wire_->show(arrivals_[static_cast<std::size_t>(row)]);
    register_->show(arrivals_[static_cast<std::size_t>(row)]);
}
