// SPDX-License-Identifier: MIT
// The lock that serial programs on one system agree on (minicom, picocom,
// the uucp tools, Qt Serial Port): a file LCK..ttyUSB0 in a lock folder,
// holding the process id of the program that has the port. POSIX only.
//
// A device reached through a link (/dev/serial/by-id/...) is locked by the
// name of what the link resolves to, as every other program sees it. A lock
// in any folder that can be read stops an open while its program runs,
// even where this user cannot write; one whose program has ended is
// removed, or named when it is not ours to remove.
#pragma once

#include "reasons.h"

#include <optional>
#include <string>
#include <vector>

class PortLock {
public:
    // The folders that the system's serial programs use, most usual first.
    static std::vector<std::string> SystemFolders();

    explicit PortLock(std::vector<std::string> folders = SystemFolders());
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // Takes the lock for a device: nothing when it is taken (no lock file is
    // made where no folder can be written), why not otherwise.
    std::optional<Said> take(const std::string& device);

    // Removes the lock file this took, if it still holds this program's id.
    void release();

    // The file this holds; empty when none.
    const std::string& file() const { return file_; }

private:
    // Why a lock in any folder stops us, after removing those whose program has ended.
    std::optional<Said> heldElsewhere(const std::string& name) const;

    std::vector<std::string> folders_;
    std::string file_;
};
