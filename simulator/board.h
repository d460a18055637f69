// SPDX-License-Identifier: MIT
// The simulated board: a PICAXE that shifts each byte it gets into a CD4094
// shift register, most significant bit first, and strobes it onto the outputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// The bits of a byte in the order the PICAXE program shifts them out to the
// CD4094: most significant first, so that Q8 ends up holding bit 7.
std::array<bool, 8> ShiftOrder(std::uint8_t byte);

// Shifts a byte in, in ShiftOrder, and strobes, as the PICAXE program does
// with each byte from the serial line.
void Latch(Cd4094& chip, std::uint8_t byte);

// The PICAXE's three lines to the CD4094 at one step of its program, and
// the outputs Q1 to Q8 after it.
struct RegisterStep {
    bool data;
    bool clock;
    bool strobe;
    std::array<bool, 8> outputs;
};

// What Latch does, step by step, to a chip that holds what chip holds: for
// each bit the data set up with the clock low, then the clock's rising edge;
// then the strobe up, when the outputs change, and down.
std::vector<RegisterStep> LatchSteps(Cd4094 chip, std::uint8_t byte);

// What the board sends back for a latched byte: the value in decimal and the
// outputs Q8 to Q1 as bits, ended with CR LF: "44 = 00101100\r\n".
std::string Reply(std::uint8_t byte, const Cd4094& chip);

// The outputs as a row of lamps for a terminal: "Q1 ○  Q2 ○  Q3 ● ...".
std::string Lamps(const Cd4094& chip);
