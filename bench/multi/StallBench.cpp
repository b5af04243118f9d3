// StallBench.cpp - the controller with sixteen simulated instruments on loopback at the default
// 48 ms reading interval, one of them silent (a second run without it):
//   - the event loop's longest stall while polling, during a group Start of all sixteen and during
//     the start-up reconnect of sixteen, each next to the same figure with nothing connected
//     (target: an excess of at most 20 ms);
//   - the controller's processor use while polling, user + system seconds per wall second
//     (target: under 5 % of one core);
//   - each healthy instrument's refresh period (time between two completed passes) as a ratio to
//     its designed period: sixteen turns per round, one block per turn, at the reading interval
//     (the 128 ms status pause at the start of each pass is not counted in it).
// It also prints the block requests the instruments saw while polling. A last case polls sixteen
// acquiring 8192-channel instruments with both windows open (the work window on 1..8, the spectrum
// window on instrument 1 in its logarithmic view): the same stall and processor figures (targets:
// an excess of at most 16 ms, under 5 % of one core).
//   multi_stall_bench [seconds per case, default 8]
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "MainUnit.h"
#include "McaSim.h"
#include "Prompter.h"
#include "StallProbe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <vector>

using namespace halmulti;

namespace {

constexpr int Instruments = 16;
constexpr int Silent = 7;          // the slot that never answers in the first run
constexpr int ReadInterval = 48;   // ms, the default

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` without spinning.
void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The settings files: slot k a PHA instrument of `channels` channels on 127.0.0.(k + 1).
void WriteFiles(const QString &dir, bool reconnect, uint16_t channels = 1024)
{
    for (int slot = 1; slot <= Instruments; ++slot) {
        halmon::TComData d;
        d.SetDefaults();
        d.StartDir = dir;
        hal::SetText(d.McaSetup.IpAddress, "127.0.0." + std::to_string(slot + 1));
        d.McaSetup.McaModel = 1;
        d.McaSetup.PhaChannels = channels;
        d.McaSetup.LinkWait = 8;
        d.McaSetup.ReadInterval = ReadInterval;
        d.McaSetup.PresetTime = 60000;
        d.SaveInf(QStringLiteral("HALMON"), slot);
    }
    TComData c;
    c.StartDir = dir;
    for (int slot = 0; slot < SlotCount; ++slot)
        c.InitSlotDefaults(slot);
    for (int slot = 1; slot <= Instruments; ++slot)
        c.ConnRecords[std::size_t(slot)].Reconnect = reconnect ? '1' : '0';
    c.SaveInfFile(QStringLiteral("HALMULTI"), 0);
}

struct Figures {
    double StartupStall = 0, PollStall = 0, StartStall = 0, Cpu = 0, RatioMedian = 0, RatioWorst = 0;
};

// `beforePolling` runs once the reconnect has ended, before the polling is measured.
Figures Run(uint16_t port, const QString &dir, bool connect, int ms, const std::function<int()> &requests,
            uint16_t channels = 1024, const std::function<void()> &beforePolling = {})
{
    Figures f;
    WriteFiles(dir, connect, channels);
    win::ScriptedPrompter prompter;
    CreateForms();
    ComData->LinkPort = port;
    frmMain->Seams.Ping = [](const char *, std::string &v) {
        v = "bench";
        return hal::PingAnswered;
    };
    std::map<int, std::vector<qint64>> passes;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(frmMain, &TfrmMain::PassApplied, [&](int slot) { passes[slot].push_back(clock.elapsed()); });
    frmMain->show();
    // The first Timer1 tick comes after a second and reconnects the remembered instruments, each
    // after at least one ping and its 500 ms pause: measured until the reconnect has ended.
    f.StartupStall = bench::LongestStall(1500);
    for (int waited = 0; waited < 40000 && (frmMain->FirstTick == 1 || frmMain->LinkCommandsPending());
         waited += 500)
        f.StartupStall = std::max(f.StartupStall, bench::LongestStall(500));
    Pump(500);
    if (beforePolling)
        beforePolling();
    f.PollStall = bench::LongestStall(ms);
    // Processor use and refresh periods over a window of plain polling.
    passes.clear();
    const int requests0 = requests();
    const double cpu0 = CpuSeconds();
    const qint64 wall0 = clock.elapsed();
    Pump(2 * ms);
    f.Cpu = (CpuSeconds() - cpu0) / (double(clock.elapsed() - wall0) / 1000.0);
    const int polled = requests() - requests0;
    std::vector<double> ratios;
    const double designed = double(Instruments) * (1024 / 256) * ReadInterval;
    for (auto &[slot, times] : passes) {
        if (slot == Silent)
            continue;
        for (std::size_t i = 1; i < times.size(); ++i)
            ratios.push_back(double(times[i] - times[i - 1]) / designed);
    }
    QMetaObject::invokeMethod(frmMain, [] { frmMain->measBtnCntrl(0); }, Qt::QueuedConnection);
    f.StartStall = bench::LongestStall(1500);
    Pump(500);
    int connected = 0;
    for (int slot = 1; slot <= Instruments; ++slot)
        connected += ComData->Slots[std::size_t(slot)].LinkActive == '1' ? 1 : 0;
    std::fprintf(stderr, "(%d instruments connected, %d block requests in %d s of polling)\n", connected, polled,
                 2 * ms / 1000);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        f.RatioMedian = ratios[ratios.size() / 2];
        f.RatioWorst = ratios.back();
    }
    prompter.PushButton(win::BtnOk);
    frmMain->close();
    DestroyForms();
    return f;
}

// Sixteen acquiring 8192-channel instruments polled with the work window on 1..8 and the
// spectrum window on instrument 1 (logarithmic, the default scale) open: what the windows cost.
void RunWithWindows(uint16_t port, const QString &dir, int ms, const std::function<int()> &requests,
                    const Figures &idle)
{
    const Figures f = Run(port, dir, true, ms, requests, 8192, [] {
        frmMain->measBtnCntrl(0); // Start: the counts grow
        for (int waited = 0; waited < 10000 && frmMain->LinkCommandsPending(); waited += 50)
            Pump(50);
        frmMain->DispMonitorClick(0);
        ComData->CurSlot = 1;
        MainForm->LoadSlotView(1);
        MainForm->show();
        Pump(500);
    });
    std::printf("16 acquiring 8192-channel instruments, work window 1..8 and spectrum window (log) open:\n");
    std::printf("  polling                   stall_ms %7.2f  excess_ms %7.2f (target <= 16)\n", f.PollStall,
                f.PollStall - idle.PollStall);
    std::printf("  processor use while polling  %5.2f %% of one core (target < 5 %%)\n", 100 * f.Cpu);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int ms = (argc > 1 ? std::max(2, std::atoi(argv[1])) : 8) * 1000;
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());

    mcasim::Simulator sim(1.0);
    std::map<int, int> inst;
    uint16_t port = 0;
    for (int slot = 1; slot <= Instruments; ++slot) {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0." + std::to_string(slot + 1);
        cfg.Port = port;
        cfg.Kind = mcasim::Model::Quorra;
        cfg.Seed = uint64_t(slot);
        inst[slot] = sim.AddInstrument(cfg);
        port = sim.Port(inst[slot]);
    }
    sim.Start();
    const auto countRequests = [&] {
        int n = 0;
        for (auto &[slot, i] : inst)
            for (const auto &d : sim.Log(i))
                n += d.Bytes.rfind("$R", 0) == 0 ? 1 : 0;
        return n;
    };

    const Figures idle = Run(port, dir.path(), false, ms, countRequests);
    std::printf("nothing connected           stall_ms %7.2f (start-up %7.2f, start %7.2f)  cpu %5.2f %%\n",
                idle.PollStall, idle.StartupStall, idle.StartStall, 100 * idle.Cpu);
    for (bool silent : {true, false}) {
        if (silent)
            sim.InjectFault(inst[Silent], {mcasim::FaultKind::Silence, -1});
        else
            sim.ClearFaults(inst[Silent]);
        const Figures f = Run(port, dir.path(), true, ms, countRequests);
        std::printf("16 instruments%s:\n", silent ? ", one silent" : "");
        std::printf("  start-up reconnect        stall_ms %7.2f  excess_ms %7.2f (target <= 20)\n", f.StartupStall,
                    f.StartupStall - idle.StartupStall);
        std::printf("  polling                   stall_ms %7.2f  excess_ms %7.2f (target <= 20)\n", f.PollStall,
                    f.PollStall - idle.PollStall);
        std::printf("  group Start               stall_ms %7.2f  excess_ms %7.2f (target <= 20)\n", f.StartStall,
                    f.StartStall - idle.StartStall);
        std::printf("  processor use while polling  %5.2f %% of one core (target < 5 %%)\n", 100 * f.Cpu);
        std::printf("  refresh period / designed    median %5.2f  worst %5.2f\n", f.RatioMedian, f.RatioWorst);
    }
    RunWithWindows(port, dir.path(), ms, countRequests, idle);
    QDir::setCurrent(old);
    return 0;
}
