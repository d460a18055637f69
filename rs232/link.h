// SPDX-License-Identifier: MIT
// What a port's line talks to: a serial device of the system (termios in
// serial_line_posix.cpp, the Win32 comm API in serial_line_windows.cpp), or
// a serial port that a server serves over the network (network_link.cpp).
// A link only moves bytes, settings and modem lines; SerialLine checks,
// buffers and reports.
#pragma once

#include "line_settings.h"
#include "reasons.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Link {
public:
    virtual ~Link() = default;

    // Asks the far end for the settings and checks what it took; the reason
    // when it refused them or made something else of them. The send timeout
    // bounds every later write.
    virtual std::optional<Said> apply(const LineSettings& settings, std::chrono::milliseconds sendTimeout) = 0;
    // False when the far end has gone without a word.
    virtual bool stillThere() = 0;
    // Waits, within a limit, until what was sent has gone out on the wire at
    // the settings in force (none before the first apply).
    virtual void drain(const std::optional<LineSettings>& settings) = 0;

    enum class Written { Yes, TimedOut, Gone };
    // Yes, or TimedOut when the far end took nothing within the send
    // timeout, or Gone when it has gone.
    virtual Written write(unsigned char byte) = 0;
    // Appends what waits to received, one non-blocking read until it holds
    // kLargestRefill bytes; false when the far end has gone.
    virtual bool takeWaiting(std::vector<unsigned char>& received) = 0;

    // Each false when the request could not even wait to be sent.
    virtual bool setDataTerminalReady(bool on) = 0;
    virtual bool setRequestToSend(bool on) = 0;
    virtual bool setBreak(bool on) = 0;
    // The active input lines, as InputLineBit bits; 0 when the far end
    // cannot tell.
    virtual int inputs() = 0;

    // What to report once the far end has gone.
    virtual Said goneReason() const { return {Reason::Vanished, {}}; }
    // What the far end says of itself once open; empty when nothing.
    virtual std::string signature() const { return {}; }

    // One refill takes at most this much, so a flood cannot make one
    // READBYTE hold megabytes; what is left waits in the system.
    static constexpr std::size_t kLargestRefill = 64 * 1024;
    static constexpr std::size_t kReadPiece = 4096;
};

using Opened = std::variant<std::unique_ptr<Link>, Said>;

// The system's serial device at path, opened for port 1 to 7, in each
// system's own file; or why it cannot be.
Opened OpenDevice(int port, const std::string& path);

// A modem line's bit in a system's status word, and in INPUTS'.
struct ModemLine {
    unsigned long line;
    InputLineBit bit;
};
int ActiveInputs(unsigned long lines, const ModemLine (&table)[4]);
