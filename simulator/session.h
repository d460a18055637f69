// SPDX-License-Identifier: MIT
// What the board does with the bytes that reach it: each is latched into the
// CD4094 and answered with its value and bits. With a rate or a frame of its
// own the board listens as a UART with those, so bytes sent with others
// arrive garbled, and it says so once for each other setting it meets.
#pragma once

#include "board.h"
#include "uart.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A rate and a frame: how one end of the line sends, or the other listens.
struct LineSetup {
    int baud;
    Frame shape;
};

// True when a UART with the one setup garbles what the other sends. Extra
// stop bits garble nothing: a receiver looks at the first only.
bool SetupsDiffer(const LineSetup& sender, const LineSetup& receiver);

// One byte from the line and all that the board made of it.
struct Arrival {
    std::uint8_t sent;
    Frame shape;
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
        // Once for each setup of the terminal's that differs from the board's.
        virtual void settingsDiffer(const LineSetup& terminal, const LineSetup& board) = 0;
        // A byte that gave no byte at all.
        virtual void garbled() = 0;
        // After the latches of one byte sent.
        virtual void arrived(const Arrival& arrival) = 0;
    };

    // listenBaud and listenFrame: the rate and frame the board listens
    // with; none takes the terminal's.
    BoardSession(std::optional<int> listenBaud, View& view, std::optional<Frame> listenFrame = std::nullopt)
        : listenBaud_(listenBaud), listenFrame_(listenFrame), view_(view)
    {
    }

    // Bytes from the line, sent at the terminal's rate (0: unknown, taken
    // as the board's) and in its frame; what to send back.
    std::string arrived(const unsigned char* bytes, std::size_t count, int terminalBaud, const Frame& shape = {});

private:
    std::optional<int> listenBaud_;
    std::optional<Frame> listenFrame_;
    View& view_;
    Cd4094 chip_;
    // The terminal's setup last said to differ; none when it matched.
    std::optional<LineSetup> noted_;
};
