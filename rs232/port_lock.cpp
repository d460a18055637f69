// SPDX-License-Identifier: MIT
#include "port_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ttyUSB0 for /dev/ttyUSB0 and for any link to it; pts_3 for /dev/pts/3.
std::string LockName(const std::string& device)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(device.c_str(), nullptr), &std::free);
    std::string name = resolved ? resolved.get() : device;
    if (name.rfind("/dev/", 0) == 0)
        name.erase(0, 5);
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return "LCK.." + name;
}

// The process id a lock file holds: ten digits in text (HDB uucp, and every
// program since), or the four bytes of an int (the oldest uucp). 0 when it
// holds neither.
pid_t LockOwner(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got == static_cast<ssize_t>(sizeof(int)) && (text[0] < ' ' || text[0] > '9')) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        return binary;
    }
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < 1L << 30 ? static_cast<pid_t>(pid) : 0;
}

bool Running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

bool Writable(const std::string& folder)
{
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && ::access(folder.c_str(), W_OK) == 0;
}

enum class Created { Made, NameTaken, Failed };

// Writes our id to a file of its own and links it in under the lock's name,
// so that nobody ever reads a half-written lock.
Created Create(const std::string& folder, const std::string& path)
{
    std::string temporary = folder + "/.LTMP.XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Created::Failed;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, text, static_cast<std::size_t>(length)) == length;
    ::close(fd);
    const int linked = written ? ::link(temporary.c_str(), path.c_str()) : -1;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked == 0)
        return Created::Made;
    return written && linkError == EEXIST ? Created::NameTaken : Created::Failed;
}

} // namespace

std::vector<std::string> PortLock::SystemFolders()
{
    return {"/var/lock", "/run/lock", "/var/lock/lockdev", "/etc/locks", "/var/spool/locks", "/var/spool/uucp"};
}

PortLock::PortLock(std::vector<std::string> folders) : folders_(std::move(folders)) {}

PortLock::~PortLock() { release(); }

std::optional<Said> PortLock::take(const std::string& device)
{
    release();
    const std::string name = LockName(device);
    // A second round when another program takes the name between our look and our link.
    for (int round = 0; round < 2; ++round) {
        if (std::optional<Said> refusal = heldElsewhere(name))
            return refusal;
        const auto folder = std::find_if(folders_.cbegin(), folders_.cend(), Writable);
        // Where no lock can be made, the system's own exclusive open still
        // keeps other programs of this user out.
        if (folder == folders_.cend())
            return std::nullopt;
        const std::string path = *folder + "/" + name;
        switch (Create(*folder, path)) {
        case Created::Made: file_ = path; return std::nullopt;
        case Created::Failed: return std::nullopt;
        case Created::NameTaken: break;
        }
    }
    return Said{Reason::Busy, {}};
}

std::optional<Said> PortLock::heldElsewhere(const std::string& name) const
{
    for (const std::string& folder : folders_) {
        const std::string path = folder + "/" + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        const pid_t owner = LockOwner(path);
        if (Running(owner))
            return Said{Reason::LockedByProgram, {std::to_string(owner), path}};
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Said{Reason::StaleLock, {path, std::to_string(owner)}};
    }
    return std::nullopt;
}

void PortLock::release()
{
    if (file_.empty())
        return;
    if (LockOwner(file_) == ::getpid())
        ::unlink(file_.c_str());
    file_.clear();
}
