#include "session.h"

#include "uart.h"

std::string BoardSession::arrived(const unsigned char* bytes, std::size_t count, int terminalBaud)
{
    const bool differ = listenBaud_ && terminalBaud > 0 && terminalBaud != *listenBaud_;
    if (differ && terminalBaud != rateNoted_)
        view_.note("settings differ: the terminal sends " + std::to_string(terminalBaud)
                   + " baud, the board listens at " + std::to_string(*listenBaud_));
    rateNoted_ = differ ? terminalBaud : 0;

    std::string replies;
    for (std::size_t i = 0; i < count; ++i) {
        const auto received = differ ? ReceivedAt(bytes[i], terminalBaud, *listenBaud_)
                                     : std::vector<std::uint8_t>{bytes[i]};
        if (received.empty())
            view_.note("a byte arrived garbled beyond reading (framing error)");
        for (const std::uint8_t byte : received) {
            Latch(chip_, byte);
            const std::string reply = Reply(byte, chip_);
            view_.latched(byte, chip_, reply);
            replies += reply;
        }
    }
    return replies;
}
