// StallBench.cpp - how long the monitor's event loop stalls while it talks to its instrument. The
// real main window runs against simulated instruments on loopback; a 1 ms probe timer records the
// longest gap between its ticks, next to the same figure with the window unconnected (first):
//   - acquiring for a few seconds (the periodic block and status reads running, the display
//     refreshing), with the link pause at 64 ms and at 192 ms;
//   - the start-up, from showing the window until it has finished: unconnected (the window's own
//     first showing), and connecting to a live instrument and to a silent one (the connect runs
//     into its reply time-outs);
//   - Run > Connect from an unconnected start;
//   - a job of a few cycles of CLEAR, ACQUIRE 2, WAIT -1, WRITE, started with the job window's
//     Start button, until it ends;
//   - a ROI-MCS run of a few 1 s steps with one ROI, started with the trend window's RUN button.
// Reports "stall_ms" of each case and its excess over the unconnected baseline (target: at most
// 20 ms), with when the longest stall ended and how long the case ran.
//
// Then the cases of the file writer thread, each run several times, with the disk quiet and with
// the disk kept busy by a writer in the same folder (dd writing with a sync per megabyte, over and
// over, started and ended by the bench): the unconnected baseline; a job of WRITE rows only (a
// binary and a text spectrum file per pass, each after its whole-memory read); a ROI-MCS run of
// 1 s steps saving every step's spectrum (binary, then text). Reports the median and the worst
// stall of the runs and their excess over the quiet baseline's median (target: at most 16 ms).
//   monitor_stall_bench [seconds per acquiring case, default 5] [--writes [runs, default 3]]
//   --writes runs only the file writer's cases.
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "McaSim.h"
#include "BusyDisk.h"
#include "Prompter.h"
#include "RepeatedStall.h"
#include "StallProbe.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>


using namespace halmon;

namespace {

constexpr int TailMs = 500;       // measured on after a case's end
constexpr int ConnectLimitMs = 30000;
constexpr int JobCycles = 3;
constexpr int RoiMcsSteps = 3;

struct Instrument {
    mcasim::Simulator *Sim = nullptr;
    int Index = -1;
};

// The windows of one case, started from a fresh settings file for `inst`.
class Windows {
public:
    Windows(const Instrument &inst, const QString &dir, bool connect, int linkWait)
    {
        TComData d;
        d.SetDefaults();
        d.StartDir = dir;
        hal::SetText(d.McaSetup.IpAddress, inst.Sim->Address(inst.Index));
        d.McaSetup.McaModel = int16_t(mcasim::Model::Quissa);
        d.McaSetup.LinkActive = connect ? '1' : '0';
        d.McaSetup.LinkWait = linkWait;
        d.McaSetup.LinkTimeout = 200;
        d.McaSetup.PresetTime = 60000; // the link takes 1..65535; a refused preset fails the connect
        d.McaSetup.PhaTimeUnit = 0;    // seconds
        d.McaSetup.StopMode = 0;
        d.SaveInf(QStringLiteral("HALMON"), 1);

        win::ScriptedPrompter::Answer model; // the model question at start-up keeps the file's
        model.Result = QDialog::Accepted;
        Prompter.Push(model);
        McaNoText = QStringLiteral("1");
        CreateForms();
        ComData->LinkPort = inst.Sim->Port(inst.Index);
        ComData->Seams.Ping = [](const char *, std::string &) { return 0; }; // loopback answers pings
        QObject::connect(MainForm, &TMainForm::StartupFinished, [this] { Started = true; });
    }
    ~Windows()
    {
        for (const auto &q : Prompter.Asked) // what the windows said (a case gone wrong shows here)
            if (q.Kind == QLatin1String("message"))
                std::fprintf(stderr, "  message: %s: %s\n", qPrintable(q.Title), qPrintable(q.Text));
        MainForm->CloseWithoutQuestion();
        DestroyForms();
    }
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    void Show() { MainForm->show(); }
    void ShowAndWait()
    {
        Show();
        while (!Started)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        bench::LongestStall(300); // settle: the first cycle and the first repaints
    }

    win::ScriptedPrompter Prompter; // messages are answered with their default
    bool Started = false;
};

void Report(const char *name, const bench::Stall &s, double baseline, const char *note = "")
{
    std::printf("%-30s stall_ms %7.2f  excess_ms %7.2f (target <= 20)  worst at %5.2f of %5.2f s%s%s\n", name,
                s.WorstMs, s.WorstMs - baseline, s.WorstAtS, s.ElapsedS, s.Done ? "" : "  DID NOT FINISH", note);
    std::fflush(stdout);
}

bench::Stall UnconnectedStall(const Instrument &inst, const QString &dir, int ms)
{
    Windows w(inst, dir, false, 64);
    w.ShowAndWait();
    bench::Stall s = bench::MeasureStall({}, [] { return false; }, 0, ms);
    s.Done = true; // an idle window has no end to reach
    return s;
}

double Unconnected(const Instrument &inst, const QString &dir, int ms) { return UnconnectedStall(inst, dir, ms).WorstMs; }

double Acquiring(const Instrument &inst, const QString &dir, int linkWait, int ms, bool *acquiring)
{
    Windows w(inst, dir, true, linkWait);
    w.ShowAndWait();
    MainForm->MeasCommand(3);
    bench::LongestStall(300);
    const double stall = bench::LongestStall(ms);
    *acquiring = inst.Sim->State(inst.Index).Acquiring;
    MainForm->MeasCommand(1); // the next case starts with the instrument stopped
    return stall;
}

// The instrument's state in the status bar, after a connect.
std::string LinkState() { return "  (" + MainForm->LinkStateLbl->text().toStdString() + ")"; }

// From showing the window until its start-up, the connect (if any) included, has finished.
bench::Stall Startup(const Instrument &inst, const QString &dir, bool connect, std::string *state)
{
    Windows w(inst, dir, connect, 64);
    const bench::Stall s = bench::MeasureStall([&w] { w.Show(); }, [&w] { return w.Started; }, TailMs, ConnectLimitMs,
                                               [] { return MainForm->Connecting(); });
    *state = LinkState();
    return s;
}

bench::Stall MenuConnect(const Instrument &inst, const QString &dir, std::string *state)
{
    Windows w(inst, dir, false, 64);
    w.ShowAndWait();
    const bench::Stall s = bench::MeasureStall([] { MainForm->Action("Connect1")->trigger(); },
                                               [] { return !MainForm->Connecting(); }, TailMs, ConnectLimitMs);
    *state = LinkState();
    return s;
}

int CountFiles(const QString &dir, const QString &pattern)
{
    return int(QDir(dir).entryList({pattern}, QDir::Files).size());
}

// A job of `rows` (then END), started with the job window's Start button, until it ends.
bench::Stall RunJob(const Instrument &inst, const QString &dir, const std::vector<std::pair<const char *, QByteArray>> &rows,
                    int limitMs)
{
    Windows w(inst, dir, true, 64);
    w.ShowAndWait();
    MainForm->Action("Jobcon1")->trigger();
    JobconForm->AllClearButtonClick();
    int row = 1;
    for (const auto &[command, param] : rows)
        JobconForm->Grid.At(row++) = {QString::fromLatin1(command), QString::fromLatin1(param)};
    JobconForm->Grid.At(row).Command = QStringLiteral("END");
    JobconForm->ShowGrid();
    bench::LongestStall(300);
    return bench::MeasureStall([] { JobconForm->StartButton->click(); }, [] { return !JobconForm->Running(); },
                               TailMs, limitMs);
}

bench::Stall Job(const Instrument &inst, const QString &dir, int *written)
{
    const bench::Stall s = RunJob(inst, dir,
                                  {{"LOOP", QByteArray::number(JobCycles)},
                                   {"CLEAR", ""},
                                   {"ACQUIRE", "2"},
                                   {"WAIT", "-1"},
                                   {"WRITE", "J$$$.DAT"},
                                   {"NEXT", ""}},
                                  20000 * JobCycles);
    *written = CountFiles(dir, QStringLiteral("J*.DAT"));
    return s;
}

bench::Stall RoiMcs(const Instrument &inst, const QString &dir, int *steps, int count = RoiMcsSteps,
                    const char *stepFile = "trend.dat")
{
    Windows w(inst, dir, true, 64);
    w.ShowAndWait();
    ComData->Slots[1].RoiLow[1] = 100;
    ComData->Slots[1].RoiHigh[1] = 900;
    MainForm->Action("DispROIMCS")->trigger();
    hal::TrendPageRecord &p = frmTrend->Pages[0];
    p.Preset = 1;
    p.TimeUnit = 0;
    p.StopMode = 0;
    p.Count = uint16_t(count);
    p.ClearMode = '1';
    p.RoiMode = 0;
    p.McaSave = 1;
    hal::SetText(p.FileName, stepFile);
    hal::SetText(p.SavePath, "");
    bench::LongestStall(300);
    const bench::Stall s = bench::MeasureStall(
        [] { frmTrend->tbtnRUN->click(); },
        [] { return !frmTrend->Measuring && !(frmTrend->Run() && frmTrend->Run()->Active()); }, TailMs,
        20000 * count);
    *steps = frmTrend->Run() ? frmTrend->Run()->Step() : -1;
    return s;
}

// ---- the file writer's cases --------------------------------------------------------------------

constexpr int WritePasses = 5;      // job passes, each a binary and a text file
constexpr int StepFiles = 6;        // ROI-MCS steps, each with its spectrum file

void RemoveFiles(const QString &dir, const QString &pattern)
{
    for (const QString &f : QDir(dir).entryList({pattern}, QDir::Files))
        QFile::remove(QDir(dir).filePath(f));
}

// A job of WRITE rows only: per pass a binary and a text spectrum file of the whole memory.
bench::Stall JobWrites(const Instrument &inst, const QString &dir, int *written)
{
    RemoveFiles(dir, QStringLiteral("W*"));
    const bench::Stall s = RunJob(
        inst, dir, {{"LOOP", QByteArray::number(WritePasses)}, {"WRITE", "W.DAT"}, {"WRITE", "W.ASC"}, {"NEXT", ""}},
        20000 * WritePasses);
    *written = CountFiles(dir, QStringLiteral("W*.DAT")) + CountFiles(dir, QStringLiteral("W*.ASC"));
    return s;
}

void WriterCases(const Instrument &live, const QString &dir, int ms, int runs)
{
    std::printf("file writer cases, %d runs each (the machine may be shared: figures are noisy)\n", runs);
    std::vector<double> quiet;
    bench::Repeated("unconnected, quiet disk", runs, -1, [&](std::string *note) {
        *note = "idle";
        const bench::Stall s = UnconnectedStall(live, dir, ms);
        quiet.push_back(s.WorstMs);
        return s;
    });
    const double baseline = bench::Median(quiet);
    for (const bool busy : {false, true}) {
        bool failed = false;
        const std::unique_ptr<bench::BusyDisk> load = bench::BusyDiskIf(busy, dir, &failed);
        if (failed)
            return;
        if (busy) {
            bench::Repeated("unconnected, busy disk", runs, baseline, [&](std::string *note) {
                *note = "idle";
                return UnconnectedStall(live, dir, ms);
            });
        }
        const char *disk = busy ? ", busy disk" : ", quiet disk";
        bench::Repeated((QStringLiteral("job WRITE, %1 x (.DAT + .ASC)").arg(WritePasses) + QLatin1String(disk)).toLatin1().constData(),
                 runs, baseline, [&](std::string *note) {
                     int written = 0;
                     const bench::Stall s = JobWrites(live, dir, &written);
                     *note = std::to_string(written) + " files";
                     return s;
                 });
        for (const char *stepFile : {"step.dat", "step.asc"}) {
            const QString name = QStringLiteral("ROI-MCS, %1 x 1 s steps, %2 files%3")
                                     .arg(StepFiles)
                                     .arg(QString::fromLatin1(stepFile).mid(4))
                                     .arg(QLatin1String(disk));
            bench::Repeated(name.toLatin1().constData(), runs, baseline, [&](std::string *note) {
                RemoveFiles(dir, QStringLiteral("step*"));
                int steps = 0;
                const bench::Stall s = RoiMcs(live, dir, &steps, StepFiles, stepFile);
                *note = std::to_string(steps) + " steps, " + std::to_string(CountFiles(dir, QStringLiteral("step0*"))) +
                        " files";
                return s;
            });
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const bench::BenchArgs args = bench::ParseBenchArgs(argc, argv, 5, 1);
    const int ms = args.Seconds * 1000;
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNLNG.LNG"), dir.filePath(QStringLiteral("HALMNLNG.LNG")));
    mcasim::Simulator sim(1.0);
    mcasim::InstrumentConfig cfg;
    cfg.Address = "127.0.0.2";
    cfg.Port = 0;
    cfg.Kind = mcasim::Model::Quissa;
    const Instrument live{&sim, sim.AddInstrument(cfg)};
    cfg.Address = "127.0.0.3";
    const Instrument silent{&sim, sim.AddInstrument(cfg)};
    sim.Start();
    mcasim::Fault never;
    never.Kind = mcasim::FaultKind::Silence;
    never.Count = -1;
    sim.InjectFault(silent.Index, never);

    if (args.WritesOnly) {
        WriterCases(live, dir.path(), ms, args.Runs);
        QDir::setCurrent(old);
        return 0;
    }
    const double baseline = Unconnected(live, dir.path(), ms);
    std::printf("%-30s stall_ms %7.2f\n", "unconnected", baseline);
    for (int pause : {64, 192}) {
        bool acquiring = false;
        const double stall = Acquiring(live, dir.path(), pause, ms, &acquiring);
        std::printf("%-30s stall_ms %7.2f  excess_ms %7.2f (target <= 20)%s\n",
                    QStringLiteral("acquiring, pause %1").arg(pause).toLatin1().constData(), stall, stall - baseline,
                    acquiring ? "" : "  (not acquiring)");
    }
    std::string state;
    bench::Stall s = Startup(live, dir.path(), false, &state);
    Report("start-up, unconnected", s, baseline); // the window's own first showing
    for (const Instrument *inst : {&live, &silent}) {
        s = Startup(*inst, dir.path(), true, &state);
        const bool isLive = inst == &live;
        Report(isLive ? "start-up connect, live" : "start-up connect, silent", s, baseline, state.c_str());
        // The same from the end of the start-up's first pass, when the connect was handed over.
        std::printf("%-30s stall_ms %7.2f  excess_ms %7.2f (target <= 20)  after the first pass\n",
                    "  the connect itself", s.LaterMs, s.LaterMs - baseline);
    }
    s = MenuConnect(live, dir.path(), &state);
    Report("Run > Connect, live", s, baseline, state.c_str());
    int done = 0;
    s = Job(live, dir.path(), &done);
    Report("job, 3 x ACQUIRE 2 + WRITE", s, baseline,
           QStringLiteral("  (%1 files)").arg(done).toLatin1().constData());
    s = RoiMcs(live, dir.path(), &done);
    Report("ROI-MCS, 3 x 1 s steps", s, baseline, QStringLiteral("  (%1 steps)").arg(done).toLatin1().constData());
    WriterCases(live, dir.path(), ms, args.Runs);
    QDir::setCurrent(old);
    return 0;
}
