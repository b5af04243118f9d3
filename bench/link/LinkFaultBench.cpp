// LinkFaultBench.cpp - block reads through libhalnet.so against a simulated instrument whose
// replies suffer faults: how many reads fail, and how many return another block as success
// ("misplaced", which must not happen). Run by hand:
//   halnet_fault_bench [--reads N] [--pause MS] [--timeout MS] [--percent P] [--address A] [--seed S]
//                      [--faults held,copy,silent,late0.5,late1,late2,late3]
// The blocks carry the simulator's count pattern, so every successful read is checked word for
// word. The faults, on block replies only, share P % of the replies equally: held back until the
// next reply, duplicated, never answered, and late past the time-out by 0.5, 1, 2 and 3 time-outs
// (--faults picks some of them).
// Each cycle reads blocks 1 to 16 and then the status, as the monitor does.
#include "McaSim.h"
#include "halnet.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int16_t Module = 1;
constexpr int32_t Blocks = 16;

struct Options {
    long Reads = 10000;
    int Pause = 0;
    int Timeout = 110;
    double Percent = 10;
    std::string Address = "127.0.0.2";
    uint64_t Seed = 1;
    std::string Faults = "held,copy,silent,late0.5,late1,late2,late3";
};

Options Parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--reads")
            o.Reads = std::atol(v.c_str());
        else if (a == "--pause")
            o.Pause = std::atoi(v.c_str());
        else if (a == "--timeout")
            o.Timeout = std::atoi(v.c_str());
        else if (a == "--percent")
            o.Percent = std::atof(v.c_str());
        else if (a == "--address")
            o.Address = v;
        else if (a == "--faults")
            o.Faults = v;
        else if (a == "--seed")
            o.Seed = std::strtoull(v.c_str(), nullptr, 10);
        else
            std::fprintf(stderr, "halnet_fault_bench: unknown option %s (ignored)\n", a.c_str());
    }
    return o;
}

// The block a reply held, from its first pattern word (channel + 1); 0 when the words are not
// one whole block of the pattern.
int32_t HeldBlock(int32_t block, const std::vector<int32_t> &data)
{
    const int32_t first = block == 1 ? 2 : 0; // PHA block 1: words 0 and 1 are the times
    const int32_t channel = data[static_cast<std::size_t>(first)] - 1 - first;
    if (channel < 0 || channel % 256 != 0)
        return 0;
    for (int32_t i = first; i < 256; ++i)
        if (data[static_cast<std::size_t>(i)] != channel + i + 1)
            return 0;
    return channel / 256 + 1;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = Parse(argc, argv);
    mcasim::Simulator sim(0.0, o.Seed);
    mcasim::InstrumentConfig config;
    config.Address = o.Address;
    config.Port = 0;
    config.Kind = mcasim::Model::Quissa;
    config.CountPattern = true;
    const int inst = sim.AddInstrument(config);
    sim.Start();

    WinSock_Init();
    Kivonet_Open(sim.Port(inst), o.Timeout);
    DllWait(o.Pause);
    if (Kivo_HALNETDEV_Open(Module, o.Address.c_str()) != 1 || Kivo_Meas_Mode(Module, 2) < 0) {
        std::fprintf(stderr, "halnet_fault_bench: the link did not open\n");
        return 1;
    }

    std::vector<mcasim::Fault> faults;
    const std::string list = "," + o.Faults + ",";
    for (const auto &[name, kind] : {std::pair{"held", mcasim::FaultKind::LateReply},
                                     std::pair{"copy", mcasim::FaultKind::Duplicate},
                                     std::pair{"silent", mcasim::FaultKind::Silence}}) {
        if (list.find(std::string(",") + name + ",") == std::string::npos)
            continue;
        mcasim::Fault f;
        f.Kind = kind;
        f.Count = -1;
        f.OnlyLetter = 'R';
        faults.push_back(f);
    }
    for (const auto &[name, lateBy] : {std::pair{"late0.5", 0.5}, std::pair{"late1", 1.0},
                                       std::pair{"late2", 2.0}, std::pair{"late3", 3.0}})
        if (list.find(std::string(",") + name + ",") != std::string::npos)
            faults.push_back(mcasim::PastTimeout(o.Timeout, lateBy, 'R'));
    const double share = faults.empty() ? 0 : o.Percent / 100 / static_cast<double>(faults.size());
    // Each fault is drawn only when the ones before it were not: shares that add up to P %.
    double left = 1;
    for (mcasim::Fault &f : faults) {
        f.Probability = share / left;
        left -= share;
        sim.InjectFault(inst, f);
    }

    long ok = 0, failed = 0, wrongLength = 0, misplaced = 0, statusFailed = 0, statusWrong = 0;
    std::vector<int32_t> data(256);
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < o.Reads; ++n) {
        const auto block = static_cast<int32_t>(n % Blocks) + 1;
        const int32_t result = Kivo_PHA_Read(Module, block, data.data());
        if (result < 0)
            ++failed;
        else if (result == 1024 && HeldBlock(block, data) == block)
            ++ok;
        else if (result != 1024)
            ++wrongLength; // the caller refuses it
        else {
            ++misplaced;
            if (std::getenv("HALNET_BENCH_TRACE"))
                std::fprintf(stderr, "read %ld: block %d held block %d\n", n, block, HeldBlock(block, data));
        }
        if (block == Blocks) {
            int32_t live = -1, real = -1;
            int16_t dead = 0;
            const int32_t state = Kivo_Mca_Status(Module, &live, &real, &dead);
            if (state < 0)
                ++statusFailed;
            else if (state != 0 || live != 0 || real != 0)
                ++statusWrong;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("reads %ld, pause %d ms, time-out %d ms, faults %.1f %% of block replies (%s)\n", o.Reads,
                o.Pause, o.Timeout, o.Percent, o.Faults.c_str());
    std::printf("own block %ld, failed (-3) %ld, wrong length %ld, misplaced %ld; status reads failed %ld, "
                "wrong %ld; %.1f s\n",
                ok, failed, wrongLength, misplaced, statusFailed, statusWrong, seconds);
    WinSock_End();
    Kivonet_Close();
    return misplaced == 0 && statusWrong == 0 ? 0 : 2;
}
