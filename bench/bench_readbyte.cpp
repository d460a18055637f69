// SPDX-License-Identifier: MIT
// What draining a flood costs per byte: READBYTE, which refills its buffer
// with one read of everything waiting, next to one read() system call per
// byte on the same kind of pseudo-terminal; and how much an unread port
// holds.
#include "RS232.h"
#include "pseudo_terminal.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunk = 4000;

const std::vector<unsigned char>& Chunk()
{
    static const std::vector<unsigned char> chunk = [] {
        std::vector<unsigned char> bytes(kChunk);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 31);
        return bytes;
    }();
    return chunk;
}

void SetCounters(benchmark::State& state)
{
    const auto bytes = static_cast<double>(state.iterations() * kChunk);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["per_byte"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// COM1 opened on the cable through the library.
bool OpenAsComOne(const PseudoTerminal& cable, benchmark::State& state)
{
    cable.becomePort(1);
    if (OPENCOM(1, 115200, 0, 8, 0, 100, 1) == 1)
        return true;
    state.SkipWithError("OPENCOM failed");
    return false;
}

void ReadbytePerByte(benchmark::State& state)
{
    PseudoTerminal cable;
    if (!OpenAsComOne(cable, state))
        return;
    for (auto _ : state) {
        cable.write(Chunk());
        std::size_t got = 0;
        while (got < kChunk) {
            if (READBYTE(1) >= 0)
                ++got;
        }
    }
    CLOSECOM(1);
    SetCounters(state);
}

void SystemCallPerByte(benchmark::State& state)
{
    PseudoTerminal cable;
    const int device = ::open(cable.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios raw{};
    tcgetattr(device, &raw);
    cfmakeraw(&raw);
    tcsetattr(device, TCSANOW, &raw);
    for (auto _ : state) {
        cable.write(Chunk());
        std::size_t got = 0;
        unsigned char byte = 0;
        while (got < kChunk) {
            if (::read(device, &byte, 1) == 1)
                ++got;
        }
    }
    ::close(device);
    SetCounters(state);
}

// How much arrives unread on an open port before the system stops taking
// more: what a 100 ms poll may find at most without loss, on a
// pseudo-terminal (where the writer then waits; a UART would lose bytes).
void UnreadBytesAPortHolds(benchmark::State& state)
{
    PseudoTerminal cable;
    if (!OpenAsComOne(cable, state))
        return;
    cable.setNonBlocking();
    std::size_t held = 0;
    for (auto _ : state) {
        held = 0;
        for (std::size_t taken = 1; taken > 0; held += taken)
            taken = cable.offer(Chunk());
        state.PauseTiming();
        while (READBYTE(1) >= 0) {
        }
        state.ResumeTiming();
    }
    CLOSECOM(1);
    state.counters["held_bytes"] = double(held);
    state.counters["kept_up_at_100ms_poll_bytes_per_s"] = double(held) * 10;
}

BENCHMARK(ReadbytePerByte);
BENCHMARK(SystemCallPerByte);
BENCHMARK(UnreadBytesAPortHolds)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
