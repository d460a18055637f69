// SPDX-License-Identifier: MIT
// One port of the library: a serial device, opened and read by the system's
// own serial interface: termios in serial_line_posix.cpp, the Win32 comm API
// in serial_line_windows.cpp. What both share is in serial_line.cpp.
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
#include "reasons.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The input lines of the modem, in the bits of its status register.
enum InputLineBit : int { kClearToSend = 16, kDataSetReady = 32, kRingIndicator = 64, kCarrierDetect = 128 };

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
    bool isOpen() const { return device_ != nullptr; }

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

private:
    // The system's handle to the device and what the device held before.
    struct Device;
    struct DeviceCloser {
        void operator()(Device* device) const;
    };

    // Each system's own, in its file.
    std::optional<Said> openDevice();
    bool stillThere();
    std::optional<Said> apply(const LineSettings& settings);
    // Waits, within a limit, until what was sent has gone out on the wire.
    void drain();
    enum class Written { Yes, TimedOut, Gone };
    // Yes, or TimedOut when the system took nothing within the send timeout,
    // or Gone when the device has gone.
    Written writeByte(unsigned char byte);
    // Appends what waits, up to kLargestRefill; false when the device has gone.
    bool takeWaiting();

    // A modem line's bit in the system's status word, and in INPUTS'.
    struct ModemLine {
        unsigned long line;
        InputLineBit bit;
    };
    static int Active(unsigned long lines, const ModemLine (&table)[4]);

    int refill();
    void retireVanished();
    bool fail(const Said& why);

    // One refill takes at most this much, so a flood cannot make one
    // READBYTE hold megabytes; what is left waits in the system.
    static constexpr std::size_t kLargestRefill = 64 * 1024;
    static constexpr std::size_t kReadPiece = 4096;

    int number_;
    std::unique_ptr<Device, DeviceCloser> device_;
    std::string path_;
    std::optional<LineSettings> settings_;
    std::chrono::milliseconds sendTimeout_{0};
    std::vector<unsigned char> received_;
    std::size_t next_ = 0;
    bool vanished_ = false;
};
