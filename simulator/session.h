// SPDX-License-Identifier: MIT
// What the board does with the bytes that reach it: each is latched into the
// CD4094 and answered with its value and bits. With a rate of its own the
// board listens as a UART at that rate, so bytes sent at another arrive
// garbled, and it says so once per rate it meets.
#pragma once

#include "board.h"
#include "uart.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One byte from the line and all that the board made of it.
struct Arrival {
    std::uint8_t sent;
    FrameShape shape;
    // The terminal's rate and the board's.
    int sendBaud;
    int listenBaud;
    std::vector<Reception> receptions;
    // The chip before the last byte latched from it, and that byte; none
    // when nothing was latched.
    Cd4094 chipBefore;
    std::optional<std::uint8_t> latched;
};

class BoardSession {
public:
    // Where the board shows what happens: lamps on a console, or a window.
    class View {
    public:
        virtual ~View() = default;
        virtual void latched(std::uint8_t byte, const Cd4094& chip, const std::string& reply) = 0;
        // Once per rate of the terminal's that differs from the board's.
        virtual void settingsDiffer(int terminalBaud, int boardBaud) = 0;
        // A byte that gave no byte at all.
        virtual void garbled() = 0;
        // After the latches of one byte sent.
        virtual void arrived(const Arrival& arrival) = 0;
    };

    // listenBaud: the rate the board listens at; none takes any rate.
    BoardSession(std::optional<int> listenBaud, View& view) : listenBaud_(listenBaud), view_(view) {}

    // Bytes from the line, sent at the terminal's rate (0: unknown, taken
    // as the board's) and in its frame; what to send back.
    std::string arrived(const unsigned char* bytes, std::size_t count, int terminalBaud, const FrameShape& shape = {});

private:
    std::optional<int> listenBaud_;
    View& view_;
    Cd4094 chip_;
    int rateNoted_ = 0;
};
