#include "board.h"

void Cd4094::clock(bool data)
{
    for (std::size_t stage = stages_.size() - 1; stage > 0; --stage)
        stages_[stage] = stages_[stage - 1];
    stages_[0] = data;
}

void Cd4094::strobe() { outputs_ = stages_; }

void Latch(Cd4094& chip, std::uint8_t byte)
{
    for (int bit = 7; bit >= 0; --bit)
        chip.clock((byte >> bit) & 1);
    chip.strobe();
}

std::string Reply(std::uint8_t byte, const Cd4094& chip)
{
    std::string reply = std::to_string(byte) + " = ";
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
