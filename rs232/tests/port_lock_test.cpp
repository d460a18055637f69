// SPDX-License-Identifier: MIT
#include "port_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// A process id that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void WriteLock(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

std::string PidOnly(pid_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// Two lock folders and a device with a link to it; the tests' own lock in
// the first folder stands for another program's.
class PortLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        char base[] = "/tmp/port-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        root = base;
        ::chmod(root.c_str(), 0755);
        first = root + "/lock";
        second = root + "/spool";
        ::mkdir(first.c_str(), 01777);
        ::mkdir(second.c_str(), 01777);
        ::chmod(first.c_str(), 01777);
        ::chmod(second.c_str(), 01777);
        device = root + "/ttyFAKE0";
        std::ofstream(device).put('\n');
        link = root + "/by-id-adapter";
        ASSERT_EQ(::symlink(device.c_str(), link.c_str()), 0);
        // Not under /dev, so the whole path names the lock.
        lockName = "LCK.." + device;
        std::replace(lockName.begin(), lockName.end(), '/', '_');
    }

    void TearDown() override { std::system(("chmod -R u+w " + root + " && rm -rf " + root).c_str()); }

    // Takes the lock as a user who owns none of the folders (a child process
    // as nobody, when the tests run as root): "taken" with its file, or why not.
    std::string TakeAsAnotherUser(const std::string& path)
    {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(2);
            PortLock lock({first, second});
            const std::optional<Said> refusal = lock.take(path);
            const std::string outcome = refusal ? Words(*refusal) : "taken " + lock.file();
            const ssize_t written = ::write(pipe[1], outcome.data(), outcome.size());
            ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 3);
        }
        ::close(pipe[1]);
        std::string outcome;
        char piece[256];
        for (ssize_t got; (got = ::read(pipe[0], piece, sizeof piece)) > 0;)
            outcome.append(piece, static_cast<std::size_t>(got));
        ::close(pipe[0]);
        ::waitpid(child, nullptr, 0);
        return outcome;
    }

    // The folder can be read, and not written, by the user who takes the lock.
    void ReadOnly(const std::string& folder) { ::chmod(folder.c_str(), 0555); }

    std::string root, first, second, device, link, lockName;
};

TEST_F(PortLockTest, APidOnlyLockOfARunningProgramStopsTheOpen)
{
    const std::string held = first + "/" + lockName;
    WriteLock(held, PidOnly(::getpid()));
    EXPECT_EQ(TakeAsAnotherUser(device),
              "the port is busy: program " + std::to_string(::getpid()) + " has it locked (" + held + ")");
}

TEST_F(PortLockTest, AStaleLockThatMayBeRemovedIsReplacedByOurs)
{
    const std::string held = first + "/" + lockName;
    WriteLock(held, PidOnly(EndedProcess()));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(held.c_str(), kNobody, kNobody), 0);
    }
    EXPECT_EQ(TakeAsAnotherUser(device), "taken " + held);
}

TEST_F(PortLockTest, AStaleLockThatIsNotOursToRemoveIsNamed)
{
    const std::string held = first + "/" + lockName;
    const pid_t ended = EndedProcess();
    WriteLock(held, PidOnly(ended));
    // As root: root's file in the sticky folder, as a crashed program run
    // with sudo leaves it. Otherwise: a folder this user cannot write.
    if (::geteuid() != 0)
        ReadOnly(first);
    EXPECT_EQ(TakeAsAnotherUser(device), "the port is locked by " + held + ", left by program " + std::to_string(ended)
                                             + ", which has ended; remove that file (sudo rm " + held + ")");
}

TEST_F(PortLockTest, ALiveLockInAFolderWeCannotWriteStillStopsTheOpen)
{
    const std::string held = first + "/" + lockName;
    WriteLock(held, PidOnly(::getpid()) + "minicom\n");
    ReadOnly(first);
    EXPECT_EQ(TakeAsAnotherUser(device),
              "the port is busy: program " + std::to_string(::getpid()) + " has it locked (" + held + ")");
}

TEST_F(PortLockTest, TheSameDeviceThroughALinkHasTheSameLock)
{
    PortLock ours({first, second});
    ASSERT_FALSE(ours.take(device).has_value());
    EXPECT_EQ(ours.file(), first + "/" + lockName);
    EXPECT_EQ(TakeAsAnotherUser(link), "the port is busy: program " + std::to_string(::getpid()) + " has it locked ("
                                           + ours.file() + ")");
    ours.release();
    EXPECT_EQ(::access((first + "/" + lockName).c_str(), F_OK), -1) << "the lock was left behind";
}

TEST_F(PortLockTest, WhereNoFolderCanBeWrittenTheOpenGoesOnWithoutALock)
{
    ReadOnly(first);
    ReadOnly(second);
    EXPECT_EQ(TakeAsAnotherUser(device), "taken ");
}

} // namespace
