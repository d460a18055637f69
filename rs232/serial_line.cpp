// SPDX-License-Identifier: MIT
// What a line does whatever it talks to: checking, buffering, and retiring
// a device that went away.
#include "serial_line.h"

#include "network_link.h"
#include "network_address.h"
#include "report.h"

SerialLine::SerialLine(int number) : number_(number) {}

SerialLine::~SerialLine() { close(); }

bool SerialLine::open(const std::string& device, const LineSettings& settings, std::chrono::milliseconds sendTimeout)
{
    sendTimeout_ = sendTimeout;
    // A line open on another path, or whose link no longer answers, is closed first so that the
    // branch below opens the device afresh.
    if (isOpen() && (device != path_ || !link_->stillThere()))
        close();
    path_ = device;
    if (!isOpen()) {
        Opened opened = IsNetworkAddress(path_) ? OpenNetworkPort(path_) : OpenDevice(number_, path_);
        if (const Said* refusal = std::get_if<Said>(&opened)) {
            Report(number_, path_, *refusal);
            return false;
        }
        link_ = std::move(std::get<std::unique_ptr<Link>>(opened));
        // A fresh link has no known settings, so the drain below skips waiting; on a line already
        // open, what was queued leaves at the old rate before the new settings apply.
        settings_.reset();
    }
    link_->drain(settings_);
    if (const std::optional<Said> refusal = link_->apply(settings, sendTimeout))
        return fail(*refusal);
    // Settings are recorded only once apply succeeds; on a refusal, fail closes the line and the
    // settings are cleared.
    settings_ = settings;
    return true;
}

bool SerialLine::fail(const Said& why)
{
    Report(number_, path_, why);
    close();
    return false;
}

void SerialLine::close()
{
    if (!isOpen())
        return;
    // Queued output is sent at the current settings before the link is destroyed.
    link_->drain(settings_);
    link_.reset();
    settings_.reset();
    received_.clear();
    next_ = 0;
    vanished_ = false;
    sendsFailing_ = false;
}

// Sets the library bit of each table entry whose system line bit is in lines; for example, lines
// holding the CTS and CD bits give kClearToSend | kCarrierDetect.
int ActiveInputs(unsigned long lines, const ModemLine (&table)[4])
{
    int active = 0;
    for (const ModemLine& each : table) {
        if (lines & each.line)
            active |= each.bit;
    }
    return active;
}

void SerialLine::send(int value)
{
    if (!isOpen())
        return;
    if (value < 0 || value > 255) {
        Report(number_, path_, {Reason::NotAByte, {std::to_string(value)}});
        return;
    }
    switch (link_->write(static_cast<unsigned char>(value))) {
    case Link::Written::Yes:
        // A byte that goes out ends a failing run, so the next failure is reported again.
        sendsFailing_ = false;
        break;
    case Link::Written::TimedOut:
        // A run of bytes that the far end does not take is one report, not one a byte.
        if (!sendsFailing_)
            Report(number_, path_, {Reason::NotSent, {std::to_string(value), std::to_string(sendTimeout_.count())}});
        sendsFailing_ = true;
        break;
    case Link::Written::Gone:
        vanished_ = true;
        retireVanished();
        break;
    }
}

int SerialLine::refill()
{
    received_.clear();
    next_ = 0;
    if (!isOpen())
        return -1;
    // Bytes taken before the failure stay in received_; retireVanished keeps them to be read.
    if (!link_->takeWaiting(received_))
        vanished_ = true;
    retireVanished();
    return next_ < received_.size() ? received_[next_++] : -1;
}

// A vanished device is closed, but what it sent before it went stays to be read.
void SerialLine::retireVanished()
{
    if (!vanished_ || !isOpen())
        return;
    // Bytes already read (before next_) are dropped; the rest, plus one last takeWaiting, are
    // kept.
    std::vector<unsigned char> unread(received_.begin() + static_cast<std::ptrdiff_t>(next_), received_.end());
    received_.clear();
    link_->takeWaiting(received_);
    unread.insert(unread.end(), received_.begin(), received_.end());
    Report(number_, path_, link_->goneReason());
    close();
    // Restored only after close, which clears received_.
    received_ = std::move(unread);
    next_ = 0;
}

void SerialLine::setDataTerminalReady(bool on)
{
    if (isOpen())
        controlled(link_->setDataTerminalReady(on), "DTR", on);
}

void SerialLine::setRequestToSend(bool on)
{
    if (isOpen())
        controlled(link_->setRequestToSend(on), "RTS", on);
}

void SerialLine::setBreak(bool on)
{
    if (isOpen())
        controlled(link_->setBreak(on), "break", on);
}

void SerialLine::controlled(bool sent, const char* line, bool on)
{
    if (!sent && !sendsFailing_)
        Report(number_, path_, {Reason::ControlNotSent, {line, on ? "1" : "0"}});
    // Bytes and control requests share this flag, so a run of both makes one report.
    sendsFailing_ = !sent;
}

int SerialLine::inputs() { return isOpen() ? link_->inputs() : 0; }
