// ExitBench.cpp - how long the controller takes to end once its exit question is answered, with
// an instrument silent while something waits on it: a connect in the open's first command, a group
// Start in its first discriminator, the polling in a block read; next to the same figure with
// nothing waiting (one answering instrument polled). Each case at the designed reply time-out
// (110 ms) and at the longest one the settings allow, several runs each; reports the median and
// the worst (target: at most about 2 s in every case).
//   multi_exit_bench [runs per case, default 3]
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "MainUnit.h"
#include "McaSim.h"
#include "Prompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace halmulti;

namespace {

void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()> &done, int ms = 20000)
{
    for (int waited = 0; waited < ms && !done(); waited += 5)
        Pump(5);
    return done();
}

// Slot k a PHA instrument with discriminators on 127.0.0.(k + 1); the controller's reply time-out.
void WriteFiles(const QString &dir, int count, int timeoutMs)
{
    for (int slot = 1; slot <= count; ++slot) {
        halmon::TComData d;
        d.SetDefaults();
        d.StartDir = dir;
        hal::SetText(d.McaSetup.IpAddress, "127.0.0." + std::to_string(slot + 1));
        d.McaSetup.McaModel = 2;
        d.McaSetup.PhaChannels = 1024;
        d.McaSetup.LinkWait = 8;
        d.McaSetup.ReadInterval = 48;
        d.SaveInf(QStringLiteral("HALMON"), slot);
    }
    TComData c;
    c.StartDir = dir;
    for (int slot = 0; slot < SlotCount; ++slot)
        c.InitSlotDefaults(slot);
    c.Slots[0].LinkTimeout = int16_t(timeoutMs);
    c.SaveInfFile(QStringLiteral("HALMULTI"), 0);
}

enum class Waiting { Nothing, Open, Start, Polling };

// One run: two instruments, the second silent once the case needs it; the ms from the answered
// exit question until the window has closed.
double Run(mcasim::Simulator &sim, const std::vector<int> &inst, uint16_t port, const QString &dir, int timeoutMs,
           Waiting waiting)
{
    for (int i : inst) {
        sim.ClearFaults(i);
        sim.ClearLog(i);
    }
    WriteFiles(dir, 2, timeoutMs);
    win::ScriptedPrompter prompter;
    CreateForms();
    ComData->LinkPort = port;
    frmMain->Seams.Ping = [](const char *, std::string &v) {
        v = "bench";
        return hal::PingAnswered;
    };
    frmMain->show();
    frmMain->Timer1.stop();
    const auto sent = [&](const char *prefix) {
        for (const auto &d : sim.Log(inst[1]))
            if (d.Bytes.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    frmMain->lblDblClick(1);
    if (waiting != Waiting::Open)
        frmMain->lblDblClick(2);
    WaitUntil([] { return !frmMain->LinkCommandsPending(); });
    switch (waiting) {
    case Waiting::Nothing:
        Pump(300);
        break;
    case Waiting::Open:
        sim.InjectFault(inst[1], {mcasim::FaultKind::Silence, -1});
        sim.ClearLog(inst[1]);
        frmMain->lblDblClick(2);
        WaitUntil([&] { return sent("$n"); });
        break;
    case Waiting::Start:
        sim.InjectFault(inst[1], {mcasim::FaultKind::Silence, -1});
        sim.ClearLog(inst[1]);
        frmMain->measBtnCntrl(0);
        WaitUntil([&] { return sent("$L"); });
        break;
    case Waiting::Polling:
        sim.InjectFault(inst[1], {mcasim::FaultKind::Silence, -1});
        sim.ClearLog(inst[1]);
        WaitUntil([&] { return sent("$R"); });
        break;
    }
    QElapsedTimer clock;
    clock.start();
    prompter.PushButton(win::BtnOk);
    frmMain->close();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    DestroyForms();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());

    mcasim::Simulator sim(1.0);
    std::vector<int> inst;
    uint16_t port = 0;
    for (int slot = 1; slot <= 2; ++slot) {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0." + std::to_string(slot + 1);
        cfg.Port = port;
        cfg.Kind = mcasim::Model::Quissa;
        cfg.Seed = uint64_t(slot);
        inst.push_back(sim.AddInstrument(cfg));
        port = sim.Port(inst.back());
    }
    sim.Start();

    const struct {
        Waiting What;
        const char *Name;
    } cases[] = {{Waiting::Nothing, "nothing waits (baseline)"},
                 {Waiting::Open, "a connect waits on the open"},
                 {Waiting::Start, "a Start waits on a command"},
                 {Waiting::Polling, "the polling waits on a block"}};
    std::printf("exit from the answered question until the window closed, %d runs each (target <= about 2000 ms)\n",
                runs);
    for (const int timeout : {110, int(hal::MaxLinkTimeout)}) {
        for (const auto &c : cases) {
            std::vector<double> ms;
            for (int i = 0; i < runs; ++i)
                ms.push_back(Run(sim, inst, port, dir.path(), timeout, c.What));
            std::sort(ms.begin(), ms.end());
            std::printf("  time-out %4d ms, %-32s median_ms %7.1f  worst_ms %7.1f\n", timeout, c.Name, ms[ms.size() / 2],
                        ms.back());
        }
    }
    QDir::setCurrent(old);
    return 0;
}
