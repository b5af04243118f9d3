// RoiMcsRun.cpp - the ROI-MCS measurement, advanced one instrument transaction per tick.
#include "RoiMcsRun.h"

#include "PathUtil.h"
#include "ReplaceFile.h"
#include "RoiArea.h"
#include "RoiMcsFile.h"
#include "SpcFile.h"
#include "UiTexts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    P.Channels = std::clamp(P.Channels / 256 * 256, 256, hal::MaxChannels);
    TempPath = RoiMcsTempName(P.StartDir, P.McaNo);
    // Written without asking in the start folder: no other user's link is followed and no FIFO
    // waited on.
    const int fd = files::OpenFileForWriting(QFile::encodeName(TempPath).constData(), O_TRUNC);
    if (fd < 0)
        return false;
    ::close(fd);
    DataPath = RoiMcsDataFileName(SaveDir(P), QString::fromStdString(hal::GetText(P.Page.FileName)));
    Page = &page;
    Series = &series;
    for (auto &s : series)
        s.fill(0);
    PrevArea.fill(0);
    Work.fill(0);
    DisplayRaw.fill(0);
    Page->LiveTime = Page->RealTime = 0;
    Page->Mode = 1;
    Page->PresetTime = P.Page.Preset;
    Page->Points = hal::RoundUpSize(P.Page.Count);
    Steps = 0;
    PrepareIndex = 0;
    Out = Outcome::None;
    DataWritten.reset();
    ++RunNumber;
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

void PerformRoiMcsCall(RoiMcsLink &link, RoiMcsCall &c)
{
    using K = RoiMcsCall::Kind;
    switch (c.What) {
    case K::None: c.Result = 0; break;
    case K::Stop: c.Result = link.StopAcquisition(); break;
    case K::KeepMemory: c.Result = link.KeepMemoryAtStart(c.Arg); break;
    case K::KeepTimes: c.Result = link.KeepTimesAtStart(c.Arg); break;
    case K::Clear: c.Result = link.ClearMemory(); break;
    case K::Preset: c.Result = link.Preset(c.Channels, c.PresetValue, c.UnitFactor, c.StopMode); break;
    case K::Start: c.Result = link.Start(); break;
    case K::Status: c.Result = link.Status(c.Status); break;
    case K::ReadBlock: c.Result = link.ReadBlock(c.Arg, c.Words.data()); break;
    }
}

RoiMcsCall RoiMcsRun::Perform(RoiMcsCall call)
{
    PerformRoiMcsCall(Link, call);
    return call;
}

RoiMcsCall RoiMcsRun::Abort()
{
    if (!Active())
        return {};
    Out = Outcome::None;
    Now = Phase::Idle;
    RoiMcsCall c;
    c.What = RoiMcsCall::Kind::Stop;
    return c;
}

void RoiMcsRun::Stop()
{
    RoiMcsCall c = Abort();
    if (c.What != RoiMcsCall::Kind::None)
        PerformRoiMcsCall(Link, c);
}

RoiMcsCall RoiMcsRun::NextCall()
{
    using K = RoiMcsCall::Kind;
    RoiMcsCall c;
    auto start = [&] {
        // The step's start is the moment its start command goes out.
        FirstStart = Now == Phase::Starting;
        StepStart = Clock.Now();
        c.What = K::Start;
    };
    switch (Now) {
    case Phase::Preparing:
        switch (PrepareIndex) {
        case 0: c.What = K::Stop; break;
        case 1: c.What = K::KeepMemory; c.Arg = 0; break;
        case 2: c.What = K::KeepTimes; c.Arg = 0; break;
        case 3: c.What = K::Clear; break;
        case 4: c.What = K::KeepMemory; c.Arg = 1; break;
        case 5: c.What = K::KeepTimes; c.Arg = 1; break;
        default:
            c.What = K::Preset;
            c.Channels = P.Channels;
            c.PresetValue = P.Page.Preset;
            c.UnitFactor = hal::TrendUnitFactor(P.Page.TimeUnit);
            c.StopMode = P.Page.StopMode;
            break;
        }
        break;
    case Phase::Starting: start(); break;
    case Phase::Restarting:
        if (ClearPending)
            c.What = K::Clear;
        else
            start();
        break;
    case Phase::Waiting:
        if (WaitTicks++ % RefreshEvery == 1) {
            // Between status polls the live display gets one block of the running acquisition.
            const int n = ReadChannels() / 256;
            const int block = RefreshBlock % n + 1;
            RefreshBlock = block % n;
            c.What = K::ReadBlock;
            c.Arg = block;
        } else {
            c.What = K::Status;
        }
        break;
    case Phase::Reading:
        c.What = K::ReadBlock;
        c.Arg = Block;
        break;
    default: break;
    }
    return c;
}

bool RoiMcsRun::Apply(const RoiMcsCall &c)
{
    if (!Active())
        return false;
    if (Now == Phase::Finishing) {
        // Every tick asks whether the data file is written; the instrument is not called.
        if (DataWritten)
            End(*DataWritten ? Outcome::Completed : Outcome::CopyFailed);
        return Now == Phase::Ended;
    }
    if (c.What == RoiMcsCall::Kind::None)
        return false;
    if (c.Result == RoiMcsLink::LinkFailed) {
        End(Outcome::LinkLost);
        return true;
    }
    if (c.Result >= 0)
        LastAnswer = Clock.Seconds();
    switch (Now) {
    case Phase::Preparing: ApplyPrepare(c); break;
    case Phase::Starting: ApplyStart(c); break;
    case Phase::Waiting: ApplyPoll(c); break;
    case Phase::Reading: ApplyBlock(c); break;
    case Phase::Restarting:
        if (c.What == RoiMcsCall::Kind::Clear)
            ClearPending = false;
        else
            ApplyStart(c);
        break;
    default: break;
    }
    return Now == Phase::Ended;
}

void RoiMcsRun::ApplyPrepare(const RoiMcsCall &c)
{
    if (PrepareIndex++ < 6) {
        if (c.Result < 0)
            Beep();
        return;
    }
    if (c.Result < 0)
        return End(Outcome::PresetRefused);
    Now = Phase::Starting;
}

void RoiMcsRun::ApplyStart(const RoiMcsCall &c)
{
    if (c.Result < 0)
        Beep();
    if (FirstStart) {
        // The run's start: the page's Start line and the data file's header carry it.
        SetStart(*Page, StepStart);
        hal::TrendPageRecord head = P.Page;
        SetStart(head, StepStart);
        AppendLine(hal::RoiMcsHeaderText(head));
    }
    LastProgress = Clock.Seconds();
    LastAnswer = LastProgress;
    LastReal = LastLive = -1;
    WaitTicks = 0;
    Now = Phase::Waiting;
}

void RoiMcsRun::ApplyPoll(const RoiMcsCall &c)
{
    if (c.What == RoiMcsCall::Kind::ReadBlock) {
        if (c.Result == 1024)
            ShowDisplayBlock(c.Arg, c.Words.data());
        return;
    }
    const RoiMcsStatus &st = c.Status;
    if (c.Result >= 0 && Ev.StatusRead)
        Ev.StatusRead(st);
    const double now = Clock.Seconds();
    if (c.Result >= 0 && st.State == 0) {
        StepStatus = st;
        Block = 1;
        Tries = 0;
        Now = Phase::Reading;
        return;
    }
    if (c.Result >= 0 && (st.Real != LastReal || st.Live != LastLive)) {
        LastReal = st.Real;
        LastLive = st.Live;
        LastProgress = now;
    } else if (now - LastProgress > StallSeconds) {
        End(Outcome::NoProgress);
    }
}

void RoiMcsRun::ShowDisplayBlock(int block, const int32_t *words)
{
    if (!Ev.DisplayBlock)
        return;
    if (!P.ZeroGain)
        return Ev.DisplayBlock(block, words);
    // The raw blocks mean nothing to the display until the whole 4096 channels were read and
    // corrected: then the display gets the corrected spectrum, block by block.
    if (block < 1 || block * 256 > ZeroGainChannels)
        return;
    std::copy_n(words, 256, DisplayRaw.begin() + (block - 1) * 256);
    if (block * 256 != ZeroGainChannels)
        return;
    std::array<int32_t, ZeroGainChannels> shown = DisplayRaw;
    shown[0] = shown[1] = 0;
    Link.ZeroGain(shown.data());
    for (int b = 1; b * 256 <= std::min(P.Channels, ZeroGainChannels); ++b)
        Ev.DisplayBlock(b, shown.data() + (b - 1) * 256);
}

void RoiMcsRun::ApplyBlock(const RoiMcsCall &c)
{
    const int n = ReadChannels() / 256;
    if (c.Result == 1024) {
        std::copy(c.Words.begin(), c.Words.end(), Work.begin() + (Block - 1) * 256);
    } else {
        if (Tries < BlockTries)
            Beep();
        if (++Tries < BlockTries)
            return; // tried again at the next tick
        // Past its tries the block is still asked again, tick by tick, rather than taken from an
        // earlier step: a step is recorded only from its own counts. An instrument that has not
        // answered for the stall time ends the run, the steps measured so far kept.
        if (Clock.Seconds() - LastAnswer > StallSeconds)
            End(Outcome::LinkLost);
        return;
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
        Ev.StepSpectrum(shown.data(), channels, StepStart, int32_t(P.Page.Preset));
    }
    if (P.Page.McaSave == 1)
        SaveStepSpectrum(Steps + 1);

    const bool clear = P.Page.ClearMode != '0';
    std::array<int32_t, hal::TrendRois> values{};
    for (int k = 1; k <= hal::TrendRois; ++k) {
        if (P.Page.RoiHigh[k] <= 0)
            continue;
        // The run always measures PHA: the areas start at its first count channel.
        const hal::TRoiArea a = hal::RangeNetArea(Work.data(), hal::PhaFirstCountChannel, P.Page.RoiLow[k],
                                                  P.Page.RoiHigh[k]);
        const float area = float(P.Page.RoiMode == 0 ? a.Net : a.Gross);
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
    if (Steps >= P.Page.Count)
        return WriteDataFile();
    ClearPending = clear;
    Now = Phase::Restarting;
}

void RoiMcsRun::Write(hal::FileWrite file, hal::TFileWriter::FileDone done)
{
    if (Ev.WriteFile)
        Ev.WriteFile(std::move(file), std::move(done));
    else
        done(hal::WriteFileNow(file));
}

void RoiMcsRun::WriteDataFile()
{
    QFile tmp;
    if (!hal::OpenForReading(tmp, TempPath))
        return End(Outcome::CopyFailed);
    const QByteArray bytes = tmp.readAll();
    if (tmp.error() != QFileDevice::NoError)
        return End(Outcome::CopyFailed);
    Now = Phase::Finishing;
    DataWritten.reset();
    std::weak_ptr<int> alive = Alive;
    Write(hal::BytesFileWrite(DataPath, bytes), [this, alive, run = RunNumber](const hal::FileWriteOutcome &o) {
        if (alive.expired() || run != RunNumber || Now != Phase::Finishing)
            return; // a run stopped or started anew meanwhile
        DataWritten = o.Written;
    });
    if (DataWritten) // written at once
        End(*DataWritten ? Outcome::Completed : Outcome::CopyFailed);
}

void RoiMcsRun::AppendLine(const QByteArray &line)
{
    QFile f;
    const int fd = files::OpenFileForWriting(QFile::encodeName(TempPath).constData(), O_APPEND);
    const bool opened = fd >= 0 && f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
    if (fd >= 0 && !opened)
        ::close(fd);
    const qint64 before = opened ? f.size() : 0;
    // The bytes must reach the file: a full disk shows only when the buffer is flushed.
    bool written = opened && f.write(line) == line.size() && f.flush();
    f.close();
    written = written && f.error() == QFileDevice::NoError;
    if (written)
        return;
    if (opened)
        QFile::resize(TempPath, before); // no cut line is left behind
    // The series in memory go on; the file lacks this step.
    if (Ev.Warn)
        Ev.Warn(UiTextOf(UiText::BoxWarning), QStringLiteral("Can't save data !!"));
}

void RoiMcsRun::SaveStepSpectrum(int number)
{
    QString name = BuildStepFileName(SaveDir(P), QString::fromStdString(hal::GetText(P.Page.FileName)), number);
    // A step spectrum that cannot be written is said (when its outcome comes back); the run
    // measures on, as for a step line.
    const auto said = [warn = Ev.Warn, name](const hal::FileWriteOutcome &o) {
        if (!o.Written && warn)
            warn(UiTextOf(UiText::BoxWarning), UiTextOf(UiText::RoiMcsStepNotSaved).arg(name));
    };
    std::optional<hal::FileWrite> file;
    if (QFileInfo(name).suffix().compare(QStringLiteral("asc"), Qt::CaseInsensitive) == 0) {
        if (!Ev.TextStep)
            return;
        file = Ev.TextStep(name);
    } else {
        name = hal::ReplaceExtension(name, QStringLiteral(".dat"));
        hal::TrendPageRecord head = P.Page;
        SetStart(head, StepStart);
        head.LiveTime = StepStatus.Live;
        head.RealTime = StepStatus.Real;
        head.Mode = 1;
        head.PresetTime = P.Page.Preset;
        head.McaNumber = 1;
        head.Points = int16_t(P.Channels);
        // The step's header and counts as they are now; the bytes are made on the writer thread.
        file = hal::FileWrite{name, [head, counts = std::vector<int32_t>(Work.begin(), Work.begin() + P.Channels)] {
                                  QByteArray bytes(reinterpret_cast<const char *>(hal::EncodeTrendRecord(head).data()),
                                                   int(hal::TrendRecordSize));
                                  bytes.reserve(bytes.size() + 4 * qsizetype(counts.size()));
                                  for (const int32_t v : counts) {
                                      const auto u = uint32_t(v);
                                      const char le[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
                                      bytes.append(le, 4);
                                  }
                                  return std::optional<QByteArray>(bytes);
                              }};
    }
    if (!file)
        return said(hal::FileWriteOutcome{name, false, QString()});
    Write(std::move(*file), said);
}

} // namespace halmon
