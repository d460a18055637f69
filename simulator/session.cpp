// SPDX-License-Identifier: MIT
#include "session.h"

std::string BoardSession::arrived(const unsigned char* bytes, std::size_t count, int terminalBaud,
                                  const FrameShape& shape)
{
    const bool differ = listenBaud_ && terminalBaud > 0 && terminalBaud != *listenBaud_;
    if (differ && terminalBaud != rateNoted_)
        view_.settingsDiffer(terminalBaud, *listenBaud_);
    rateNoted_ = differ ? terminalBaud : 0;
    // A board with no rate of its own listens at the terminal's.
    const int sendBaud = terminalBaud > 0 ? terminalBaud : listenBaud_.value_or(9600);
    const int listenBaud = listenBaud_.value_or(sendBaud);

    std::string replies;
    for (std::size_t i = 0; i < count; ++i) {
        Arrival arrival{bytes[i], shape, sendBaud, listenBaud, Receptions(bytes[i], shape, sendBaud, listenBaud), chip_, {}};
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
