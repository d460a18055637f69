// SPDX-License-Identifier: MIT
// How long a click on "Otevřít COM" takes for a port over the network: an
// open that succeeds on 127.0.0.1 (ser2net serving a pseudo-terminal), and
// the time until "COM chyba" when nothing listens there and when the server
// never answers (the library's bound); beside them an open of the
// pseudo-terminal itself.
#include "RS232.h"
#include "loopback_server.h"
#include "pseudo_terminal.h"
#include "ser2net.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int16_t kPort = 1;

// Times one OPENCOM a loop, each after a CLOSECOM that is not timed; the
// reports of failed opens go to /dev/null.
void TimeOpens(benchmark::State& state, const std::string& device, int16_t expected)
{
    ::setenv("RS232_COM1", device.c_str(), 1);
    const int saved = ::dup(2);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int16_t opened = OPENCOM(kPort, 9600, 0, 8, 0, 100, 1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (opened != expected) {
            char said[300];
            COMREPORT(kPort, said, sizeof said);
            state.SkipWithError(said);
            break;
        }
        state.PauseTiming();
        CLOSECOM(kPort);
        // A server takes a moment to let the port go after a client leaves.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
    }
    ::dup2(saved, 2);
    ::close(saved);
    ::close(quiet);
}

void BM_OpenThePseudoTerminal(benchmark::State& state)
{
    PseudoTerminal cable;
    TimeOpens(state, cable.device(), 1);
}
BENCHMARK(BM_OpenThePseudoTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenOverTheNetwork(benchmark::State& state)
{
    PseudoTerminal cable;
    Ser2net server(cable.device(), FreeTcpPort());
    if (!server.start()) {
        state.SkipWithError("ser2net did not start");
        return;
    }
    TimeOpens(state, server.address(), 1);
}
BENCHMARK(BM_OpenOverTheNetwork)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComChybaWhenNothingListens(benchmark::State& state)
{
    TimeOpens(state, "rfc2217://127.0.0.1:" + std::to_string(FreeTcpPort()), 0);
}
BENCHMARK(BM_ComChybaWhenNothingListens)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComChybaWhenTheServerNeverAnswers(benchmark::State& state)
{
    const LoopbackServer server(LoopbackServer::Kind::NeverAnswers);
    TimeOpens(state, server.address(), 0);
}
BENCHMARK(BM_ComChybaWhenTheServerNeverAnswers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
