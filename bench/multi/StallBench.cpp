// StallBench.cpp - the controller with sixteen simulated instruments on loopback at the default
// 48 ms reading interval, one of them silent (a second run without it):
//   - the event loop's longest stall while polling, during a group Start of all sixteen and during
//     the start-up reconnect of sixteen, each next to the same figure with nothing connected
//     (target: an excess of at most 20 ms);
//   - the controller's processor use while polling, user + system seconds per wall second
//     (target: under 5 % of one core);
//   - each healthy instrument's refresh period (time between two completed passes) as a ratio to
//     its designed period: sixteen turns per round, one block per turn, at the reading interval.
//   multi_stall_bench [seconds per case, default 8]
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "MainUnit.h"
#include "McaSim.h"
#include "Prompter.h"
#include "StallProbe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The settings files: slot k a 1024-channel PHA instrument on 127.0.0.(k + 1).
void WriteFiles(const QString &dir, bool reconnect)
{
    for (int slot = 1; slot <= Instruments; ++slot) {
        halmon::TComData d;
        d.SetDefaults();
        d.StartDir = dir;
        hal::SetText(d.McaSetup.IpAddress, "127.0.0." + std::to_string(slot + 1));
        d.McaSetup.McaModel = 1;
        d.McaSetup.PhaChannels = 1024;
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

Figures Run(mcasim::Simulator &sim, uint16_t port, const QString &dir, bool connect, int ms)
{
    Figures f;
    WriteFiles(dir, connect);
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
    // The first Timer1 tick comes after a second and reconnects all sixteen.
    f.StartupStall = bench::LongestStall(1000 + 2500);
    Pump(500);
    f.PollStall = bench::LongestStall(ms);
    const double cpu0 = CpuSeconds();
    const qint64 wall0 = clock.elapsed();
    Pump(ms);
    f.Cpu = (CpuSeconds() - cpu0) / (double(clock.elapsed() - wall0) / 1000.0);
    QMetaObject::invokeMethod(frmMain, [] { frmMain->measBtnCntrl(0); }, Qt::QueuedConnection);
    f.StartStall = bench::LongestStall(1500);
    Pump(ms);
    std::vector<double> ratios;
    const double designed = double(Instruments) * (1024 / 256) * ReadInterval;
    for (auto &[slot, times] : passes) {
        if (slot == Silent || times.size() < 3)
            continue;
        for (std::size_t i = 2; i < times.size(); ++i)
            ratios.push_back(double(times[i] - times[i - 1]) / designed);
    }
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

    const Figures idle = Run(sim, port, dir.path(), false, ms);
    std::printf("nothing connected           stall_ms %7.2f (start-up %7.2f, start %7.2f)  cpu %5.2f %%\n",
                idle.PollStall, idle.StartupStall, idle.StartStall, 100 * idle.Cpu);
    for (bool silent : {true, false}) {
        if (silent)
            sim.InjectFault(inst[Silent], {mcasim::FaultKind::Silence, -1});
        else
            sim.ClearFaults(inst[Silent]);
        const Figures f = Run(sim, port, dir.path(), true, ms);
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
    QDir::setCurrent(old);
    return 0;
}
