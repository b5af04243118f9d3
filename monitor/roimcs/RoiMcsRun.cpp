// RoiMcsRun.cpp - the ROI-MCS measurement, advanced one instrument transaction per tick.
#include "RoiMcsRun.h"

#include "PathUtil.h"
#include "RoiMcsFile.h"
#include "SpcFile.h"
#include "mensura.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmon {

QString BuildStepFileName(const QString &path, const QString &name, int number)
{
    if (number < 0)
        return hal::JoinPath(path, name);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return hal::JoinPath(path, stem + QString::asprintf("%04d", number) + ext);
}

QString RoiMcsDataFileName(const QString &path, const QString &name)
{
    return hal::ReplaceExtension(BuildStepFileName(path, name, -1), QStringLiteral(".RMC"));
}

namespace {

void SetStart(hal::TrendPageRecord &r, const hal::DateTimeParts &t)
{
    r.StartYear = t.Year;
    r.StartMonth = t.Month;
    r.StartDay = t.Day;
    r.StartHour = t.Hour;
    r.StartMinute = t.Minute;
    r.StartSecond = t.Second;
}

// The save folder of a plan: empty means the start directory, a relative one lies below it.
QString SaveDir(const RoiMcsPlan &p)
{
    const QString path = QString::fromStdString(hal::GetText(p.Page.SavePath));
    if (path.isEmpty())
        return p.StartDir;
    return hal::IsAbsolutePath(path) ? path : hal::JoinPath(p.StartDir, path);
}

} // namespace

QString RoiMcsTempName(const QString &startDir, int mcaNo)
{
    return hal::JoinPath(startDir, QString::asprintf("roimcs%02d.tmp", mcaNo));
}

RoiMcsRun::RoiMcsRun(RoiMcsLink &link, RoiMcsClock &clock, RoiMcsEvents events)
    : Link(link), Clock(clock), Ev(std::move(events))
{
}

bool RoiMcsRun::Arm(const RoiMcsPlan &plan, hal::TrendPageRecord &page, TrendSeries &series)
{
    P = plan;
    P.Channels = P.ZeroGain ? 4096 : std::clamp(P.Channels / 256 * 256, 256, hal::MaxChannels);
    TempPath = RoiMcsTempName(P.StartDir, P.McaNo);
    QFile tmp(TempPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    tmp.close();
    DataPath = RoiMcsDataFileName(SaveDir(P), QString::fromStdString(hal::GetText(P.Page.FileName)));
    Page = &page;
    Series = &series;
    for (auto &s : series)
        s.fill(0);
    PrevArea.fill(0);
    Work.fill(0);
    Page->LiveTime = Page->RealTime = 0;
    Page->Mode = 1;
    Page->PresetTime = P.Page.Preset;
    Page->Points = hal::RoundUpSize(P.Page.Count);
    Steps = 0;
    PrepareIndex = 0;
    Out = Outcome::None;
    Now = Phase::Preparing;
    return true;
}

void RoiMcsRun::Beep()
{
    if (Ev.Beep)
        Ev.Beep();
}

void RoiMcsRun::End(Outcome outcome)
{
    Out = outcome;
    Now = Phase::Ended;
}

void RoiMcsRun::Stop()
{
    if (!Active())
        return;
    Link.StopAcquisition();
    Out = Outcome::None;
    Now = Phase::Idle;
}

bool RoiMcsRun::Tick()
{
    if (!Active())
        return false;
    switch (Now) {
    case Phase::Preparing: Prepare(); break;
    case Phase::Starting: StartAcquisition(); break;
    case Phase::Waiting: Poll(); break;
    case Phase::Reading: ReadNextBlock(); break;
    case Phase::Restarting:
        if (ClearPending) {
            if (Link.ClearMemory() == RoiMcsLink::LinkFailed)
                End(Outcome::LinkLost);
            ClearPending = false;
        } else {
            StartAcquisition();
        }
        break;
    default: break;
    }
    return Now == Phase::Ended;
}

void RoiMcsRun::Prepare()
{
    int r = 0;
    switch (PrepareIndex++) {
    case 0: r = Link.StopAcquisition(); break;
    case 1: r = Link.KeepMemoryAtStart(0); break;
    case 2: r = Link.KeepTimesAtStart(0); break;
    case 3: r = Link.ClearMemory(); break;
    case 4: r = Link.KeepMemoryAtStart(1); break;
    case 5: r = Link.KeepTimesAtStart(1); break;
    default:
        r = Link.Preset(P.Channels, P.Page.Preset, hal::TrendUnitFactor(P.Page.TimeUnit), P.Page.StopMode);
        if (r == RoiMcsLink::LinkFailed)
            return End(Outcome::LinkLost);
        if (r < 0)
            return End(Outcome::PresetRefused);
        Now = Phase::Starting;
        return;
    }
    if (r == RoiMcsLink::LinkFailed)
        End(Outcome::LinkLost);
    else if (r < 0)
        Beep();
}

void RoiMcsRun::Stamp()
{
    StepStart = Clock.Now();
    SetStart(*Page, StepStart);
}

void RoiMcsRun::StartAcquisition()
{
    const bool first = Now == Phase::Starting;
    Stamp();
    const int r = Link.Start();
    if (r == RoiMcsLink::LinkFailed)
        return End(Outcome::LinkLost);
    if (r < 0)
        Beep();
    if (first) {
        // The data file's Start line carries this run's start.
        hal::TrendPageRecord head = P.Page;
        SetStart(head, StepStart);
        AppendLine(hal::RoiMcsHeaderText(head));
    }
    LastProgress = Clock.Seconds();
    LastReal = LastLive = -1;
    WaitTicks = 0;
    Now = Phase::Waiting;
}

void RoiMcsRun::Poll()
{
    const int n = P.Channels / 256;
    if (WaitTicks++ % RefreshEvery == 1) {
        // Between status polls the live display gets one block of the running acquisition.
        const int block = RefreshBlock % n + 1;
        RefreshBlock = block % n;
        const int r = Link.ReadBlock(block, Words.data());
        if (r == RoiMcsLink::LinkFailed)
            return End(Outcome::LinkLost);
        if (r == 1024 && Ev.DisplayBlock)
            Ev.DisplayBlock(block, Words.data());
        return;
    }
    RoiMcsStatus st;
    const int r = Link.Status(st);
    if (r == RoiMcsLink::LinkFailed)
        return End(Outcome::LinkLost);
    const double now = Clock.Seconds();
    if (r >= 0 && st.State == 0) {
        StepStatus = st;
        Block = 1;
        Tries = 0;
        Now = Phase::Reading;
        return;
    }
    if (r >= 0 && (st.Real != LastReal || st.Live != LastLive)) {
        LastReal = st.Real;
        LastLive = st.Live;
        LastProgress = now;
    } else if (now - LastProgress > StallSeconds) {
        End(Outcome::NoProgress);
    }
}

void RoiMcsRun::ReadNextBlock()
{
    const int n = P.Channels / 256;
    const int r = Link.ReadBlock(Block, Words.data());
    if (r == RoiMcsLink::LinkFailed)
        return End(Outcome::LinkLost);
    if (r == 1024) {
        std::copy(Words.begin(), Words.end(), Work.begin() + (Block - 1) * 256);
    } else {
        Beep();
        if (++Tries < BlockTries)
            return; // tried again at the next tick
    }
    Tries = 0;
    if (++Block <= n)
        return;
    FinishStep();
}

void RoiMcsRun::FinishStep()
{
    const int channels = P.Channels;
    // Words 0 and 1 of block 1 carry the times, not counts.
    Work[0] = Work[1] = 0;
    if (P.ZeroGain)
        Link.ZeroGain(Work.data());
    Page->LiveTime = StepStatus.Live;
    Page->RealTime = StepStatus.Real;

    if (Ev.StepSpectrum) {
        std::array<int32_t, TrendSeriesLength> shown = Work;
        shown[0] = StepStatus.Live;
        shown[1] = StepStatus.Real;
        Ev.StepSpectrum(shown.data(), channels);
    }
    if (P.Page.McaSave == 1)
        SaveStepSpectrum(Steps + 1);

    const bool clear = P.Page.ClearMode != '0';
    std::array<int32_t, hal::TrendRois> values{};
    for (int k = 1; k <= hal::TrendRois; ++k) {
        if (P.Page.RoiHigh[k] <= 0)
            continue;
        float gross = 0, net = 0, third = 0;
        CalcAreaNet(Work.data(), P.Page.RoiLow[k], P.Page.RoiHigh[k], &gross, &net, &third);
        const float area = P.Page.RoiMode == 0 ? net : gross;
        int32_t v;
        if (!clear && P.Page.RoiMode == 0)
            v = int32_t(std::trunc(area - float(PrevArea[k - 1])));
        else
            v = int32_t(std::trunc(area));
        PrevArea[k - 1] = int32_t(std::trunc(area));
        values[k - 1] = v;
        (*Series)[k - 1][Steps] = v;
    }
    AppendLine(hal::RoiMcsStepLine(P.Page, Steps, values.data()));
    ++Steps;
    if (Steps >= P.Page.Count) {
        QFile tmp(TempPath);
        if (!tmp.open(QIODevice::ReadOnly) || !hal::SaveFileReplacing(DataPath, tmp.readAll()))
            return End(Outcome::CopyFailed);
        return End(Outcome::Completed);
    }
    ClearPending = clear;
    Now = Phase::Restarting;
}

void RoiMcsRun::AppendLine(const QByteArray &line)
{
    QFile f(TempPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size())
        return;
    // The series in memory go on; the file is incomplete from here.
    if (Ev.Warn)
        Ev.Warn(QStringLiteral("Warning"), QStringLiteral("Can't save data !!"));
}

void RoiMcsRun::SaveStepSpectrum(int number)
{
    QString name = BuildStepFileName(SaveDir(P), QString::fromStdString(hal::GetText(P.Page.FileName)), number);
    if (QFileInfo(name).suffix().compare(QStringLiteral("asc"), Qt::CaseInsensitive) == 0) {
        if (Ev.SaveTextStep)
            Ev.SaveTextStep(name);
        return;
    }
    name = hal::ReplaceExtension(name, QStringLiteral(".dat"));
    hal::TrendPageRecord head = P.Page;
    SetStart(head, StepStart);
    head.LiveTime = StepStatus.Live;
    head.RealTime = StepStatus.Real;
    head.Mode = 1;
    head.PresetTime = P.Page.Preset;
    head.McaNumber = 1;
    head.Points = int16_t(P.Channels);
    QByteArray bytes(reinterpret_cast<const char *>(hal::EncodeTrendRecord(head).data()), int(hal::TrendRecordSize));
    for (int c = 0; c < P.Channels; ++c) {
        const auto u = uint32_t(Work[c]);
        const char le[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        bytes.append(le, 4);
    }
    hal::SaveFileReplacing(name, bytes);
}

} // namespace halmon
