// SPDX-License-Identifier: MIT
#include "board.h"

void Cd4094::clock(bool data)
{
    // Copies run from the last stage down, so each stage takes its neighbour's old value before
    // that value is overwritten. Going upward would copy stage 0 into all eight. The bit that was
    // in stage 7 is lost.
    for (std::size_t stage = stages_.size() - 1; stage > 0; --stage)
        stages_[stage] = stages_[stage - 1];
    stages_[0] = data;
}

void Cd4094::strobe() { outputs_ = stages_; }

std::array<bool, 8> ShiftOrder(std::uint8_t byte)
{
    std::array<bool, 8> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = (byte >> (7 - i)) & 1;
    return order;
}

void Latch(Cd4094& chip, std::uint8_t byte)
{
    for (const bool bit : ShiftOrder(byte))
        chip.clock(bit);
    chip.strobe();
}

std::vector<RegisterStep> LatchSteps(Cd4094 chip, std::uint8_t byte)
{
    // chip is a copy, so the caller's chip is left as it was. Each bit adds two steps, clock low
    // and then clock high, and the strobe adds two more, so a byte makes 18 steps.
    std::vector<RegisterStep> steps;
    bool data = false;
    for (const bool bit : ShiftOrder(byte)) {
        data = bit;
        steps.push_back({data, false, false, chip.outputs()});
        chip.clock(bit);
        steps.push_back({data, true, false, chip.outputs()});
    }
    chip.strobe();
    steps.push_back({data, false, true, chip.outputs()});
    steps.push_back({data, false, false, chip.outputs()});
    return steps;
}

std::string Reply(std::uint8_t byte, const Cd4094& chip)
{
    std::string reply = std::to_string(byte) + " = ";
    // Counts down so that Q8 comes first. After Latch this is the byte in binary: 44 gives
    // "00101100".
    for (std::size_t q = chip.outputs().size(); q > 0; --q)
        reply += chip.outputs()[q - 1] ? '1' : '0';
    return reply + "\r\n";
}

std::string Lamps(const Cd4094& chip)
{
    std::string row;
    for (std::size_t q = 0; q < chip.outputs().size(); ++q) {
        if (q > 0)
            row += "  ";
        row += "Q" + std::to_string(q + 1) + (chip.outputs()[q] ? " \u25CF" : " \u25CB");
    }
    return row;
}
