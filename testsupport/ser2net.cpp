// SPDX-License-Identifier: MIT
#include "ser2net.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so that posix_spawnp can hand ser2net the test process's own environment.
extern char** environ;

using namespace std::chrono_literals;

namespace {

// Whether something listens on a port of 127.0.0.1, by the system's table,
// without connecting (a connection would make ser2net open the device).
bool Listening(int port)
{
    // Each entry of the table gives its local address as hexadecimal IP:port, so the port can be
    // matched as text without opening a socket.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    // Port 8080 gives ":1F90 ". The colon and the trailing space keep it from matching inside a
    // longer hexadecimal field.
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    while (std::getline(table, line)) {
        // local address, remote address, state 0A = LISTEN
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int FreeTcpPort()
{
    // Binding with port 0 lets the kernel choose an unused port, and getsockname then reads which
    // one it chose. The socket is closed before returning, so the port is only known to be free at
    // that moment.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

Ser2net::Ser2net(std::string device, int port) : device_(std::move(device)), port_(port)
{
    // The process id and the port both go into the name, so two servers, in one process or in
    // parallel test processes, never share a configuration file.
    config_ = std::filesystem::temp_directory_path().string() + "/ser2net-" + std::to_string(::getpid()) + "-" + std::to_string(port_) + ".yaml";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before start() can run ser2net on it.
    std::ofstream(config_) << "%YAML 1.1\n---\nconnection: &board\n"
                           << "  accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1," << port_ << "\n"
                           << "  connector: serialdev," << device_ << ",9600n81,local\n";
}

Ser2net::~Ser2net()
{
    // The process is stopped before its configuration file is removed.
    stop();
    std::remove(config_.c_str());
}

bool Ser2net::start()
{
    const std::string pidFile = config_ + ".pid";
    // The configuration is passed after -c, and a pid file named after the configuration is passed
    // after -P.
    const char* argv[] = {"ser2net", "-n", "-d", "-u", "-c", config_.c_str(), "-P", pidFile.c_str(), nullptr};
    // Its words would mix with the library's reports that the tests read.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Descriptors 1 and 2 of the child are opened on /dev/null, so only the child's output is
    // dropped and the test process keeps its own.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&pid_, "ser2net", &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // Resetting pid_ to -1 makes stop() and the destructor do nothing, so they never signal or
    // wait on a process that was never started.
    if (spawned != 0) {
        pid_ = -1;
        return false;
    }
    // The port is polled every 10 ms for up to 10 s. The final check decides the result, so a
    // listener that appears right at the deadline still counts. A server that never listens keeps
    // running until stop() ends it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Listening(port_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return Listening(port_);
}

void Ser2net::stop()
{
    // stop() is a no-op before start(), after a failed start, and when called a second time.
    // waitpid reaps the child, so no zombie process is left behind.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
