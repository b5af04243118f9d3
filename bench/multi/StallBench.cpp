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
// It also prints the block requests the instruments saw while polling. A case then polls sixteen
// acquiring 8192-channel instruments with both windows open (the work window on 1..8, the spectrum
// window on instrument 1 in its logarithmic view): the same stall and processor figures (targets:
// an excess of at most 16 ms, under 5 % of one core).
//
// Then the cases of the file writer thread, each run several times, with the disk quiet and with
// the disk kept busy by a writer in the same folder (dd writing with a sync per megabyte, over and
// over, started and ended by the bench): the idle baseline (nothing connected); with all sixteen
// connected and polled and the spectrum and work windows open, the polling alone, Quick Save Files
// of sixteen binary files (from the menu item until the files are written), and a job of two WRITE
// rows of sixteen files each (from its Start until it ends). Reports the median and the worst
// stall of the runs and their excess over the quiet baseline's median (target: at most 16 ms).
//   multi_stall_bench [seconds per case, default 8] [--writes [runs, default 3]]
//   --writes runs only the file writer's cases.
#include "BusyDisk.h"
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "JobFile.h"
#include "JobconUnit.h"
#include "Main.h"
#include "MainUnit.h"
#include "McaSim.h"
#include "Prompter.h"
#include "RepeatedStall.h"
#include "StallProbe.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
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

// ---- the file writer's cases --------------------------------------------------------------------

constexpr int JobWrites = 2; // WRITE rows of a job, each of sixteen files

// The control window with the sixteen instruments connected at start-up (or none), the spectrum and
// the work window open, polling at the reading interval, for as long as it lives.
class Session {
public:
    Session(uint16_t port, const QString &dir, bool connect) : Dir(dir)
    {
        WriteFiles(dir, connect);
        CreateForms();
        ComData->LinkPort = port;
        frmMain->Seams.Ping = [](const char *, std::string &v) {
            v = "bench";
            return hal::PingAnswered;
        };
        frmMain->show();
        Pump(1500); // the first Timer1 tick reconnects the remembered instruments
        for (int waited = 0; waited < 40000 && (frmMain->FirstTick == 1 || frmMain->LinkCommandsPending());
             waited += 100)
            Pump(100);
        if (connect) {
            MainForm->show();
            frmMain->DispMonitorClick(0);
        }
        Pump(1000); // the first passes and the first repaints
    }
    ~Session()
    {
        for (const auto &q : Prompter.Asked) // what the windows said (a case gone wrong shows here)
            if (q.Kind == QLatin1String("message"))
                std::fprintf(stderr, "  message: %s: %s\n", qPrintable(q.Title), qPrintable(q.Text));
        Prompter.PushButton(win::BtnOk);
        frmMain->close();
        DestroyForms();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int Connected() const
    {
        int n = 0;
        for (int slot = 1; slot <= Instruments; ++slot)
            n += ComData->Slots[std::size_t(slot)].LinkActive == '1' ? 1 : 0;
        return n;
    }
    int Files(const QString &pattern) const { return int(QDir(Dir).entryList({pattern}, QDir::Files).size()); }
    void RemoveFiles(const QString &pattern) const
    {
        for (const QString &f : QDir(Dir).entryList({pattern}, QDir::Files))
            QFile::remove(QDir(Dir).filePath(f));
    }

    // The window as it is, for `ms`.
    bench::Stall Idle(int ms) const
    {
        bench::Stall s = bench::MeasureStall({}, [] { return false; }, 0, ms);
        s.Done = true; // an idle window has no end to reach
        return s;
    }

    // Quick Save Files from its menu item, the name answered, until its files are written.
    bench::Stall QuickSave(std::string *note)
    {
        RemoveFiles(QStringLiteral("QS.#*"));
        Prompter.PushInput(QStringLiteral("QS"));
        bool started = false;
        const bench::Stall s = bench::MeasureStall(
            [&started] {
                started = true;
                frmMain->QuickSaveFiles1->trigger();
            },
            [&started] { return started && !frmMain->Timer2.isActive() && ComData->FileWriter().Pending() == 0; },
            500, 30000);
        *note = std::to_string(Files(QStringLiteral("QS.#*"))) + " files";
        return s;
    }

    // A job of JobWrites WRITE rows, from its Start button until it ends.
    bench::Stall JobWrite(std::string *note)
    {
        RemoveFiles(QStringLiteral("JW*"));
        hal::JobTable &t = ComData->JobTable;
        hal::ClearJobTable(t);
        const std::vector<std::pair<const char *, QByteArray>> rows = {
            {"LOOP", QByteArray::number(JobWrites)}, {"WRITE", "JW$$.DAT"}, {"NEXT", ""}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            t[i].Code = hal::JobCodeOf(ComData->JobCommandNames, rows[i].first);
            hal::SetText(t[i].Param, rows[i].second.toStdString());
        }
        frmMain->Jobcon1Click();
        frmJobcon->TableToGrid();
        frmJobcon->Grid.GridState = 0; // shown as loaded: compiled without a question
        const bench::Stall s = bench::MeasureStall([] { frmJobcon->StartButton->click(); },
                                                   [] { return !frmJobcon->Running(); }, 500, 60000);
        *note = std::to_string(Files(QStringLiteral("JW*"))) + " files";
        return s;
    }

    win::ScriptedPrompter Prompter; // messages are answered with their default

private:
    QString Dir;
};

void WriterCases(uint16_t port, const QString &dir, int ms, int runs)
{
    std::printf("file writer cases, %d runs each (the machine may be shared: figures are noisy)\n", runs);
    double baseline = 0;
    {
        Session idle(port, dir, false);
        std::vector<double> quiet;
        bench::Repeated("nothing connected, quiet disk", runs, -1, [&](std::string *note) {
            *note = "idle";
            const bench::Stall s = idle.Idle(ms);
            quiet.push_back(s.WorstMs);
            return s;
        });
        baseline = bench::Median(quiet);
    }
    Session w(port, dir, true);
    std::printf("(%d instruments connected, spectrum and work windows open)\n", w.Connected());
    for (const bool busy : {false, true}) {
        bool failed = false;
        const std::unique_ptr<bench::BusyDisk> load = bench::BusyDiskIf(busy, dir, &failed);
        if (failed)
            return;
        const QString disk = busy ? QStringLiteral(", busy disk") : QStringLiteral(", quiet disk");
        bench::Repeated((QStringLiteral("16 polled, no save") + disk).toLatin1().constData(), runs, baseline,
                        [&](std::string *note) {
                            *note = "polling";
                            return w.Idle(ms);
                        });
        bench::Repeated((QStringLiteral("Quick Save Files of 16") + disk).toLatin1().constData(), runs, baseline,
                        [&](std::string *note) { return w.QuickSave(note); });
        bench::Repeated((QStringLiteral("job, %1 x WRITE of 16").arg(JobWrites) + disk).toLatin1().constData(), runs,
                        baseline, [&](std::string *note) { return w.JobWrite(note); });
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const bench::BenchArgs args = bench::ParseBenchArgs(argc, argv, 8, 2);
    const int ms = args.Seconds * 1000;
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

    if (args.WritesOnly) {
        WriterCases(port, dir.path(), ms, args.Runs);
        QDir::setCurrent(old);
        return 0;
    }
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
    sim.ClearFaults(inst[Silent]);
    WriterCases(port, dir.path(), ms, args.Runs);
    QDir::setCurrent(old);
    return 0;
}
