// SPDX-License-Identifier: MIT
// A port over the network: the telnet conversation of ComPortClient on a
// Socket. Reads, like a device's, happen only when READBYTE asks; data that
// arrives while an open waits for the server's answers is kept for it.
#include "network_link.h"

#include "com_port_control.h"
#include "socket.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// Data that arrives while an open waits for the server's answers is kept,
// up to this much.
constexpr std::size_t kLongestWaitingData = 1024 * 1024;
// What may wait to go out behind a server that does not read: a control
// request beyond it is not sent. About 150 requests.
constexpr std::size_t kLongestQueue = 1024;

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), std::chrono::milliseconds(0));
}

class NetworkLink : public Link {
public:
    explicit NetworkLink(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}

    ~NetworkLink() override { flush(std::chrono::milliseconds(0)); }

    std::optional<Said> apply(const LineSettings& settings, std::chrono::milliseconds sendTimeout) override
    {
        sendTimeout_ = sendTimeout;
        client_.askSettings(settings);
        if (!applied_) {
            // As a device's open does: no flow control, DTR and RTS raised.
            client_.setControl(Control::NoFlowControl);
            client_.setControl(Control::DtrOn);
            client_.setControl(Control::RtsOn);
            applied_ = true;
        }
        // The clock is read on every pass: a server that keeps sending
        // commands, which carry no answer, keeps the socket ready for ever.
        const auto deadline = Clock::now() + kAnswerTimeout;
        for (;;) {
            if (!flush(Left(deadline)))
                return Said{Reason::ServerHungUp, {}};
            if (client_.comPortRefused())
                return Said{Reason::ServerRefusesComPort, {}};
            if (client_.settingsAnswered())
                return client_.settingsRefusal(settings);
            // A server that floods data before it answers is kept from
            // filling memory.
            if (early_.size() >= kLongestWaitingData)
                return Said{Reason::ServerFloods, {std::to_string(kLongestWaitingData)}};
            if (Clock::now() >= deadline || !socket_->wait(true, Left(deadline)))
                return Said{Reason::ServerSilent, {}};
            if (receive(early_) < 0)
                return Said{Reason::ServerHungUp, {}};
        }
    }

    bool stillThere() override { return !socket_->closed(); }

    // What is sent has left once the system has taken it; only what it has
    // not yet taken waits here.
    void drain(const std::optional<LineSettings>&) override { flush(sendTimeout_); }

    Written write(unsigned char byte) override
    {
        if (!flush(sendTimeout_))
            return Written::Gone;
        if (!client_.outgoing().empty())
            return Written::TimedOut;
        client_.sendData(byte);
        return flush(std::chrono::milliseconds(0)) ? Written::Yes : Written::Gone;
    }

    bool takeWaiting(std::vector<unsigned char>& received) override
    {
        received.insert(received.end(), early_.begin(), early_.end());
        early_.clear();
        // Bounded by what arrives, not by the data in it: a stream of
        // commands costs a refill no more than a stream of data.
        for (std::size_t arrived = 0; arrived < kLargestRefill;) {
            const long got = receive(received);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            arrived += static_cast<std::size_t>(got);
        }
        // Answers to what the server asked go out now, without waiting.
        return flush(std::chrono::milliseconds(0));
    }

    bool setDataTerminalReady(bool on) override { return control(on ? Control::DtrOn : Control::DtrOff); }

    bool setRequestToSend(bool on) override { return control(on ? Control::RtsOn : Control::RtsOff); }

    bool setBreak(bool on) override { return control(on ? Control::BreakOn : Control::BreakOff); }

    int inputs() override { return client_.modemLines(); }

    Said goneReason() const override { return {Reason::ConnectionClosed, {}}; }

    std::string signature() const override { return client_.signature(); }

    // Sends what waits to go out, waiting at most timeout for the system to
    // take it; false when the connection has gone.
    bool flush(std::chrono::milliseconds timeout)
    {
        std::vector<unsigned char>& outgoing = client_.outgoing();
        const auto deadline = Clock::now() + timeout;
        while (!outgoing.empty()) {
            const long sent = socket_->sendSome(outgoing.data(), outgoing.size());
            if (sent < 0)
                return false;
            outgoing.erase(outgoing.begin(), outgoing.begin() + sent);
            if (!outgoing.empty() && (Left(deadline).count() == 0 || !socket_->wait(false, Left(deadline))))
                break;
        }
        return true;
    }

private:
    // One receive of what waits, its data appended to data: how many bytes
    // came, 0 when none waited, -1 when the connection has gone.
    long receive(std::vector<unsigned char>& data)
    {
        unsigned char piece[kReadPiece];
        const long got = socket_->receiveSome(piece, sizeof piece);
        if (got > 0)
            client_.receive(piece, static_cast<std::size_t>(got), data);
        return got;
    }

    // Queues a control request, unless too much waits already for a server
    // that does not read.
    bool control(Control control)
    {
        flush(std::chrono::milliseconds(0));
        if (client_.outgoing().size() >= kLongestQueue)
            return false;
        client_.setControl(control);
        flush(std::chrono::milliseconds(0));
        return true;
    }

    std::unique_ptr<Socket> socket_;
    ComPortClient client_;
    std::vector<unsigned char> early_;
    std::chrono::milliseconds sendTimeout_{0};
    bool applied_ = false;
};

} // namespace

Opened OpenNetworkPort(const std::string& device)
{
    const std::optional<NetworkAddress> address = ParseNetworkAddress(device);
    if (!address)
        return Said{Reason::NotAnAddress, {}};
    auto connected = Connect(address->host, address->port, kConnectTimeout);
    if (Said* refusal = std::get_if<Said>(&connected))
        return *refusal;
    auto link = std::make_unique<NetworkLink>(std::move(std::get<std::unique_ptr<Socket>>(connected)));
    if (!link->flush(kAnswerTimeout))
        return Said{Reason::ServerHungUp, {}};
    return link;
}
