// LinkBench.cpp - what one link transaction costs next to the bare UDP exchange it wraps, and the
// cost of the zero/gain correction. Run by hand: halnet_bench [--benchmark_repetitions=N].
//
// Both exchanges ask the same simulated instrument for its status ("$I;", 8-byte reply); the link
// runs with no pause (DllWait(0)). BM_LinkVsBareUdp alternates the two in one loop and reports
// link/bare as the counter "ratio" (target: at most 1.10).
#include "McaSim.h"
#include "halnet.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

constexpr int16_t Module = 1;

// One simulated instrument, the link opened to it, and a bare socket aimed at it.
struct Bench {
    Bench() : Sim(0.0)
    {
        mcasim::InstrumentConfig config;
        config.Address = "127.0.0.2";
        config.Port = 0;
        Inst = Sim.AddInstrument(config);
        Sim.Start();
        WinSock_Init();
        Kivonet_Open(Sim.Port(Inst), 1000);
        DllWait(0);
        if (Kivo_HALNETDEV_Open(Module, Sim.Address(Inst).c_str()) != 1)
            throw std::runtime_error("link did not open");

        Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(Sim.Port(Inst));
        inet_pton(AF_INET, Sim.Address(Inst).c_str(), &to.sin_addr);
        ::connect(Fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    ~Bench()
    {
        ::close(Fd);
        WinSock_End();
        Kivonet_Close();
    }

    void BareStatus()
    {
        static const char command[] = "$I;";
        uint8_t reply[8192];
        ::send(Fd, command, sizeof command - 1, 0);
        if (::recv(Fd, reply, sizeof reply, 0) != 8)
            throw std::runtime_error("bare status failed");
    }

    void LinkStatus()
    {
        int32_t live = 0, real = 0;
        int16_t dead = 0;
        if (Kivo_Mca_Status(Module, &live, &real, &dead) < 0)
            throw std::runtime_error("link status failed");
    }

    mcasim::Simulator Sim;
    int Inst = -1;
    int Fd = -1;
};

Bench &Shared()
{
    static Bench bench;
    return bench;
}

void BM_BareUdpStatus(benchmark::State &state)
{
    Bench &b = Shared();
    for (auto _ : state)
        b.BareStatus();
}
BENCHMARK(BM_BareUdpStatus)->UseRealTime();

void BM_LinkStatus(benchmark::State &state)
{
    Bench &b = Shared();
    for (auto _ : state)
        b.LinkStatus();
}
BENCHMARK(BM_LinkStatus)->UseRealTime();

void BM_LinkVsBareUdp(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Bench &b = Shared();
    Clock::duration bare{}, link{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.BareStatus();
        const auto t1 = Clock::now();
        b.LinkStatus();
        link += Clock::now() - t1;
        bare += t1 - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare).count() / n;
    state.counters["link_us"] = std::chrono::duration<double, std::micro>(link).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(link) / std::chrono::duration<double>(bare);
}
BENCHMARK(BM_LinkVsBareUdp)->UseRealTime();

// The correction as the monitor runs it after each block: shift and compression to 512 channels.
void BM_ZeroGain4096(benchmark::State &state)
{
    WinSock_Init();
    Kivo_Pha_Pset_Sub(Module, 512, 1, 1, 0, 1);
    Kivo_Set_ZERO(Module, 255 + 3);
    std::vector<int32_t> spectrum(4096);
    std::iota(spectrum.begin(), spectrum.end(), 0);
    for (auto _ : state) {
        // The work does not depend on the counts, so the buffer is reused as it is.
        benchmark::DoNotOptimize(Kivo_Zero_Gain(Module, spectrum.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ZeroGain4096);

// Baseline for the correction: one plain summing pass over the same 4096 channels.
void BM_Sum4096(benchmark::State &state)
{
    std::vector<int32_t> spectrum(4096);
    std::iota(spectrum.begin(), spectrum.end(), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::accumulate(spectrum.begin(), spectrum.end(), int64_t(0)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_Sum4096);

} // namespace

BENCHMARK_MAIN();
