// StallBench.cpp - how long the monitor's event loop stalls while it acquires. The real main
// window runs against a simulated instrument on loopback; a 1 ms probe timer records the longest
// gap between its ticks over a few seconds of acquisition (the periodic block and status reads
// running, the display refreshing), with the link pause at 64 ms and at 192 ms, next to the same
// figure with the window unconnected. Reports "stall_ms" of each case and its excess over the
// unconnected baseline (target: at most 20 ms).
//   monitor_stall_bench [seconds per case, default 5]
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "McaSim.h"
#include "Prompter.h"
#include "SelMUnit.h"
#include "StallProbe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace halmon;

namespace {

// Starts the windows with the instrument's settings file; connected when `connect` is true.
double Case(mcasim::Simulator &sim, int inst, const QString &dir, int linkWait, bool connect, int ms)
{
    {
        TComData d;
        d.SetDefaults();
        d.StartDir = dir;
        hal::SetText(d.McaSetup.IpAddress, sim.Address(inst));
        d.McaSetup.McaModel = int16_t(mcasim::Model::Quissa);
        d.McaSetup.LinkActive = connect ? '1' : '0';
        d.McaSetup.LinkWait = linkWait;
        d.McaSetup.LinkTimeout = 200;
        d.McaSetup.PresetTime = 100000;
        d.SaveInf(QStringLiteral("HALMON"), 1);
    }
    win::ScriptedPrompter prompter;
    win::ScriptedPrompter::Answer model;
    model.Result = QDialog::Accepted;
    prompter.Push(model);
    McaNoText = QStringLiteral("1");
    CreateForms();
    ComData->LinkPort = sim.Port(inst);
    ComData->Seams.Ping = [](const char *, std::string &) { return 0; };
    bool started = false;
    QObject::connect(MainForm, &TMainForm::StartupFinished, [&started] { started = true; });
    MainForm->show();
    while (!started)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (connect)
        MainForm->MeasCommand(3);
    bench::LongestStall(300); // settle: the first cycle and the first repaints
    const double stall = bench::LongestStall(ms);
    MainForm->CloseWithoutQuestion();
    DestroyForms();
    return stall;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int ms = (argc > 1 ? std::max(1, std::atoi(argv[1])) : 5) * 1000;
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    mcasim::Simulator sim(1.0);
    mcasim::InstrumentConfig cfg;
    cfg.Address = "127.0.0.2";
    cfg.Port = 0;
    cfg.Kind = mcasim::Model::Quissa;
    const int inst = sim.AddInstrument(cfg);
    sim.Start();

    const double baseline = Case(sim, inst, dir.path(), 64, false, ms);
    std::printf("unconnected           stall_ms %7.2f\n", baseline);
    for (int pause : {64, 192}) {
        const double stall = Case(sim, inst, dir.path(), pause, true, ms);
        std::printf("acquiring, pause %3d  stall_ms %7.2f  excess_ms %7.2f (target <= 20)\n", pause, stall,
                    stall - baseline);
    }
    QDir::setCurrent(old);
    return 0;
}
