// SPDX-License-Identifier: MIT
#include "session.h"

bool SetupsDiffer(const LineSetup& sender, const LineSetup& receiver)
{
    return sender.baud != receiver.baud || sender.shape.dataBits != receiver.shape.dataBits
        || sender.shape.parity != receiver.shape.parity;
}

std::string BoardSession::arrived(const unsigned char* bytes, std::size_t count, int terminalBaud,
                                  const Frame& shape)
{
    // A board with no rate or frame of its own listens with the terminal's.
    const int sendBaud = terminalBaud > 0 ? terminalBaud : listenBaud_.value_or(9600);
    const LineSetup terminal{sendBaud, shape};
    // Each part the board lacks is taken from the terminal, so with neither a rate nor a frame of
    // its own the two setups always match.
    const LineSetup board{listenBaud_.value_or(sendBaud), listenFrame_.value_or(shape)};
    if (SetupsDiffer(terminal, board)) {
        // noted_ gives one report per differing setup: more bytes at the same wrong setting stay
        // quiet, and a match in between resets it, so that setting is reported again.
        if (!noted_ || SetupsDiffer(*noted_, terminal))
            view_.settingsDiffer(terminal, board);
        noted_ = terminal;
    } else {
        noted_.reset();
    }

    std::string replies;
    for (std::size_t i = 0; i < count; ++i) {
        Arrival arrival{bytes[i], shape, sendBaud, board.baud,
                        Receptions(bytes[i], shape, sendBaud, board.baud, board.shape), chip_, {}};
        // One byte sent may yield several receptions, or none that is a byte; each whole byte is
        // latched and answered in turn, so chipBefore and latched end up as the last one's.
        for (const Reception& reception : arrival.receptions) {
            if (reception.outcome != Reception::Outcome::Byte)
                continue;
            arrival.chipBefore = chip_;
            arrival.latched = reception.byte;
            Latch(chip_, reception.byte);
            const std::string reply = Reply(reception.byte, chip_);
            view_.latched(reception.byte, chip_, reply);
            replies += reply;
        }
        if (!arrival.latched)
            view_.garbled();
        view_.arrived(arrival);
    }
    return replies;
}
