// The simulated board: a PICAXE that shifts each byte it gets into a CD4094
// shift register, most significant bit first, and strobes it onto the outputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Cd4094 {
public:
    // One clock pulse: every stage moves one on and Q1 takes the data bit.
    void clock(bool data);

    // The strobe: the outputs take what the stages hold.
    void strobe();

    // Q1 to Q8, in that order.
    const std::array<bool, 8>& outputs() const { return outputs_; }

private:
    std::array<bool, 8> stages_{};
    std::array<bool, 8> outputs_{};
};

// Shifts a byte in, most significant bit first, and strobes, as the PICAXE
// program does with each byte from the serial line; Q8 then holds bit 7.
void Latch(Cd4094& chip, std::uint8_t byte);

// What the board sends back for a latched byte: the value in decimal and the
// outputs Q8 to Q1 as bits, ended with CR LF: "44 = 00101100\r\n".
std::string Reply(std::uint8_t byte, const Cd4094& chip);

// The outputs as a row of lamps for a terminal: "Q1 ○  Q2 ○  Q3 ● ...".
std::string Lamps(const Cd4094& chip);
