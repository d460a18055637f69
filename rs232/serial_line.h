// SPDX-License-Identifier: MIT
// One port of the library: a serial device of the system, or a serial port
// served over the network (rfc2217://HOST:PORT), through its Link.
//
// The line reads only when READBYTE finds its buffer empty: one
// non-blocking read of everything that waits. Between two reads the
// operating system holds what arrives, and nothing wakes the program, so a
// program with an event loop does not wake for every piece a USB adapter
// delivers, and a port that is open but never read costs no memory.
//
// Settings change, and the device's own settings come back at close, only
// once what was sent has gone out (within a time limit), so that no byte
// leaves at a rate other than the one it was sent at.
#pragma once

#include "line_settings.h"
#include "link.h"
#include "reasons.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SerialLine {
public:
    explicit SerialLine(int number);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device with the settings, or applies them when it is open
    // already; a device that went away unnoticed is opened afresh. False,
    // with the reason reported, when that fails; the line is closed then.
    bool open(const std::string& device, const LineSettings& settings, std::chrono::milliseconds sendTimeout);
    void close();
    bool isOpen() const { return link_ != nullptr; }

    // Sends one byte, waiting at most the send timeout for the system to take
    // it; a value outside 0-255 is reported and nothing is sent.
    void send(int value);

    // The next received byte 0-255, or -1 when none is waiting.
    int read()
    {
        if (next_ < received_.size())
            return received_[next_++];
        return refill();
    }

    void setDataTerminalReady(bool on);
    void setRequestToSend(bool on);
    void setBreak(bool on);
    // The active input lines, as InputLineBit bits; 0 when closed or when
    // the device cannot tell.
    int inputs();
    // What the far end of an open line says of itself; empty when nothing.
    std::string signature() const { return isOpen() ? link_->signature() : std::string(); }

private:
    int refill();
    // Reports a control request that could not be sent, once for a run of
    // them and of bytes not sent.
    void controlled(bool sent, const char* line, bool on);
    void retireVanished();
    bool fail(const Said& why);

    int number_;
    std::unique_ptr<Link> link_;
    std::string path_;
    std::optional<LineSettings> settings_;
    std::chrono::milliseconds sendTimeout_{0};
    std::vector<unsigned char> received_;
    std::size_t next_ = 0;
    bool vanished_ = false;
    // The last byte or control request was not sent: the next that is not
    // goes unreported.
    bool sendsFailing_ = false;
};
