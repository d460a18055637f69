// SPDX-License-Identifier: MIT
// A pseudo-terminal standing in for a serial cable: the library opens the
// device end, the test plays the far end.
#pragma once

#include "tty_line.h"

#include <chrono>
#include <string>
#include <vector>

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device a serial library opens, such as /dev/pts/3.
    const std::string& device() const { return device_; }

    // Points RS232_COMn at this device.
    void becomePort(int port) const;

    // Writes from the far end, all of it.
    void write(const std::vector<unsigned char>& bytes) const;
    void write(const std::string& text) const;

    // From now on the far end's writes never wait: offer() takes what the
    // system has room for.
    void setNonBlocking() const;
    // Writes what there is room for at once; the number of bytes taken.
    std::size_t offer(const std::vector<unsigned char>& bytes) const;

    // Reads at the far end until count bytes came or the time is up.
    std::vector<unsigned char> read(std::size_t count, std::chrono::milliseconds patience) const;

    // Hangs up the far end, as a pulled cable does.
    void hangUp();

    // The settings the device end holds now.
    TtyLine deviceSettings() const;

private:
    int far_ = -1;
    int near_ = -1;
    std::string device_;
};
