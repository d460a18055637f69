// SPDX-License-Identifier: MIT
#include "pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

// openpty gives the far end to far_, the device end to near_, and the device's path to name.
PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    termios raw{};
    // Starts the device raw, with no echo and no line translation, so bytes pass through as
    // written.
    cfmakeraw(&raw);
    if (openpty(&far_, &near_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    device_ = name;
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
    if (near_ >= 0)
        ::close(near_);
}

// The 1 overwrites any value already set, so a later call moves the port.
void PseudoTerminal::becomePort(int port) const
{
    ::setenv(("RS232_COM" + std::to_string(port)).c_str(), device_.c_str(), 1);
}

// EINTR and EAGAIN are tried again, so after setNonBlocking this waits for room by spinning.
void PseudoTerminal::write(const std::vector<unsigned char>& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(far_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("write to the pseudo-terminal failed");
        if (written > 0)
            done += static_cast<std::size_t>(written);
    }
}

void PseudoTerminal::write(const std::string& text) const
{
    write(std::vector<unsigned char>(text.begin(), text.end()));
}

void PseudoTerminal::setNonBlocking() const { ::fcntl(far_, F_SETFL, ::fcntl(far_, F_GETFL) | O_NONBLOCK); }

// Stops at the first write that takes nothing or fails with anything but EINTR; with room for 4 of
// 10 bytes it returns 4.
std::size_t PseudoTerminal::offer(const std::vector<unsigned char>& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(far_, bytes.data() + done, bytes.size() - done);
        if (written <= 0 && errno != EINTR)
            break;
        if (written > 0)
            done += static_cast<std::size_t>(written);
    }
    return done;
}

// A poll that times out or is interrupted goes back to the deadline check; a read of 0 or less, as
// after a hang-up, ends the reading.
std::vector<unsigned char> PseudoTerminal::read(std::size_t count, std::chrono::milliseconds patience) const
{
    std::vector<unsigned char> got;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{far_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        unsigned char buffer[4096];
        // Reads no more than is still wanted, so bytes past count stay for the next read.
        const ssize_t n = ::read(far_, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// Sets far_ to -1, so a second call, such as the destructor's after a test's own hang-up, closes
// nothing.
void PseudoTerminal::hangUp()
{
    if (far_ >= 0)
        ::close(far_);
    far_ = -1;
}

// Read on the device end, where the library set them.
TtyLine PseudoTerminal::deviceSettings() const { return ReadTtyLine(near_); }
