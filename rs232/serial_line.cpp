// SPDX-License-Identifier: MIT
// What a line does the same on every system: checking, buffering, and
// retiring a device that went away.
#include "serial_line.h"

#include "report.h"

SerialLine::SerialLine(int number) : number_(number) {}

SerialLine::~SerialLine() { close(); }

bool SerialLine::open(const std::string& device, const LineSettings& settings, std::chrono::milliseconds sendTimeout)
{
    sendTimeout_ = sendTimeout;
    if (isOpen() && (device != path_ || !stillThere()))
        close();
    path_ = device;
    if (!isOpen()) {
        if (const std::optional<Said> refusal = openDevice()) {
            Report(number_, path_, *refusal);
            return false;
        }
        settings_.reset();
    }
    drain();
    if (const std::optional<Said> refusal = apply(settings))
        return fail(*refusal);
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
    drain();
    device_.reset();
    settings_.reset();
    received_.clear();
    next_ = 0;
    vanished_ = false;
}

int SerialLine::Active(unsigned long lines, const ModemLine (&table)[4])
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
    switch (writeByte(static_cast<unsigned char>(value))) {
    case Written::Yes:
        break;
    case Written::TimedOut:
        Report(number_, path_, {Reason::NotSent, {std::to_string(value), std::to_string(sendTimeout_.count())}});
        break;
    case Written::Gone:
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
    if (!takeWaiting())
        vanished_ = true;
    retireVanished();
    return next_ < received_.size() ? received_[next_++] : -1;
}

// A vanished device is closed, but what it sent before it went stays to be read.
void SerialLine::retireVanished()
{
    if (!vanished_ || !isOpen())
        return;
    std::vector<unsigned char> unread(received_.begin() + static_cast<std::ptrdiff_t>(next_), received_.end());
    received_.clear();
    takeWaiting();
    unread.insert(unread.end(), received_.begin(), received_.end());
    Report(number_, path_, {Reason::Vanished, {}});
    close();
    received_ = std::move(unread);
    next_ = 0;
}
