// RoiMcsRunTest.cpp - the ROI-MCS measurement ticked against a fake instrument and clock: the
// order of the instrument commands, one transaction per tick, the waits carried from tick to
// tick, the step rules, the files, and the ways a run ends.
#include "RoiMcsRun.h"

#include "EventLoopWait.h"
#include "FileSizeLimit.h"
#include "ReplaceFile.h"
#include "RoiMcsFile.h"
#include "WriteGate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace halmon {
namespace {

class FakeLink : public RoiMcsLink {
public:
    std::vector<std::string> Log;
    bool Acquiring = false, KeepMemory = false;
    int32_t Live = 0, Real = 0;
    std::vector<int32_t> Memory = std::vector<int32_t>(8192, 0);
    int PresetResult = 0;
    int FailReads = 0;        // block reads that fail from now on
    bool Lost = false;        // every call raises a link error

    int Note(const std::string &what, int result = 0)
    {
        Log.push_back(what);
        return Lost ? LinkFailed : result;
    }
    int StopAcquisition() override { Acquiring = false; return Note("stop"); }
    int KeepMemoryAtStart(int keep) override { KeepMemory = keep == 1; return Note("keepmem " + std::to_string(keep)); }
    int KeepTimesAtStart(int keep) override { return Note("keeptimes " + std::to_string(keep)); }
    int ClearMemory() override
    {
        std::fill(Memory.begin(), Memory.end(), 0);
        Live = Real = 0;
        return Note("clear");
    }
    int Preset(int channels, int32_t preset, int unit, int stop) override
    {
        return Note("preset " + std::to_string(channels) + " " + std::to_string(preset) + " " + std::to_string(unit) +
                        " " + std::to_string(stop),
                    PresetResult);
    }
    int Start() override { Acquiring = true; return Note("start"); }
    int Status(RoiMcsStatus &s) override
    {
        s.State = Acquiring ? 1 : 0;
        s.Live = Live;
        s.Real = Real;
        return Note("status", s.State);
    }
    int ReadBlock(int block, int32_t *words) override
    {
        if (FailReads > 0) {
            --FailReads;
            return Note("read " + std::to_string(block), -1);
        }
        std::copy_n(Memory.begin() + (block - 1) * 256, 256, words);
        if (block == 1) {
            words[0] = Real;
            words[1] = Live;
        }
        return Note("read " + std::to_string(block), 1024);
    }
    int ZeroGains = 0; // a computation of the link library, no transaction
    void ZeroGain(int32_t *) override { ++ZeroGains; }

    // The instrument reaches its step preset having counted `c` per channel in 101..109 and
    // `seconds` more real and live time.
    void EndPreset(int32_t c, int32_t seconds)
    {
        for (int ch = 101; ch <= 109; ++ch)
            Memory[std::size_t(ch)] += c;
        Live += seconds;
        Real += seconds;
        Acquiring = false;
    }
};

class FakeClock : public RoiMcsClock {
public:
    double T = 1000;
    int16_t Second = 0;
    double Seconds() override { return T; }
    hal::DateTimeParts Now() override
    {
        hal::DateTimeParts p;
        p.Year = 2026;
        p.Month = 12;
        p.Day = 14;
        p.Hour = 20;
        p.Minute = 1;
        p.Second = Second;
        return p;
    }
};

class RoiMcsRunTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    FakeLink Link;
    FakeClock Clock;
    std::vector<std::string> Warnings;
    std::vector<int> StepSpectra;
    std::vector<int> StepChannels;
    std::vector<QString> TextSteps; // the text step spectra asked for; one a folder holds is not written
    RoiMcsRun Run{Link, Clock, Events()};
    hal::TrendPageRecord Page = hal::TrendDefaults("Orvane");
    TrendSeries Series{};

    RoiMcsEvents Events()
    {
        RoiMcsEvents e;
        e.Warn = [this](const QString &, const QString &t) { Warnings.push_back(t.toStdString()); };
        e.StepSpectrum = [this](const int32_t *counts, int channels, const hal::DateTimeParts &, int32_t) {
            StepSpectra.push_back(counts[0]);
            StepChannels.push_back(channels);
        };
        e.TextStep = [this](const QString &path) {
            TextSteps.push_back(path);
            return hal::BytesFileWrite(path, "text");
        };
        return e;
    }

    RoiMcsPlan Plan(char clearMode, int roiMode, int count = 3)
    {
        Page.Preset = 10;
        Page.Count = uint16_t(count);
        Page.ClearMode = clearMode;
        Page.RoiMode = int16_t(roiMode);
        Page.RoiLow[2] = 100;
        Page.RoiHigh[2] = 110;
        Page.RoiLow[20] = 100; // ROIs above 16 are never recorded
        Page.RoiHigh[20] = 110;
        Page.StartYear = 1999; // a stale start from an earlier run
        hal::SetText(Page.FileName, "run.dat");
        RoiMcsPlan p;
        p.Page = Page;
        p.Channels = 1024;
        p.StartDir = Dir.path();
        p.McaNo = 3;
        return p;
    }

    // Ticks until the run waits for the instrument (status polls only) or ends; at most n ticks.
    void TickUntilWaiting(int n = 100)
    {
        for (int i = 0; i < n && Run.Active(); ++i) {
            const std::size_t before = Link.Log.size();
            Run.Tick();
            ASSERT_LE(Link.Log.size(), before + 1) << "more than one transaction in a tick";
            if (Run.State() == RoiMcsRun::Phase::Waiting && Link.Log.back() == "status" && Link.Acquiring)
                return;
        }
    }

    // Runs all steps, each ending with `c` counts per peak channel.
    void RunSteps(int steps, int32_t c)
    {
        for (int s = 0; s < steps; ++s) {
            TickUntilWaiting();
            Link.EndPreset(c, 10);
            ++Clock.Second;
            TickUntilWaiting();
        }
    }

    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(RoiMcsRunTest, ClearModeWaitsForEachPresetAndClearsOnlyBetweenSteps)
{
    ASSERT_TRUE(Run.Arm(Plan('1', 1), Page, Series));
    TickUntilWaiting();
    const std::vector<std::string> prepare{"stop",       "keepmem 0",          "keeptimes 0", "clear",
                                           "keepmem 1",  "keeptimes 1",        "preset 1024 10 1 0", "start"};
    ASSERT_GE(Link.Log.size(), prepare.size());
    EXPECT_EQ(std::vector<std::string>(Link.Log.begin(), Link.Log.begin() + 8), prepare);
    // While the instrument counts, ticks only poll and refresh the display: no step is taken.
    for (int i = 0; i < 20; ++i)
        Run.Tick();
    EXPECT_EQ(Run.Step(), 0);
    Link.Log.clear();
    RunSteps(3, 5);
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed);
    // Two clears and restarts for three steps: after the reads of steps 1 and 2 only.
    EXPECT_EQ(std::count(Link.Log.begin(), Link.Log.end(), "clear"), 2);
    EXPECT_EQ(std::count(Link.Log.begin(), Link.Log.end(), "start"), 2);
    EXPECT_NE(Link.Log.back(), "start");
    EXPECT_EQ(Series[1][0], 45);
    EXPECT_EQ(Series[1][1], 45);
    EXPECT_EQ(Series[1][2], 45);
    EXPECT_EQ(Page.LiveTime, 10); // the last step's times, from the status reply
    const QByteArray expected("ROIMCS DATA\r\n"
                              "Start:2026/12/14 20:01:00\r\n"
                              "Preset:10 , Measure of number:3 , Data mode:GROSS\r\n"
                              "<ROI>\r\n"
                              "02,0100 - 0110\r\n"
                              "No.,2\r\n"
                              "0000,45\r\n"
                              "0001,45\r\n"
                              "0002,45\r\n");
    EXPECT_EQ(Read(Dir.filePath("run.RMC")), expected);
    EXPECT_EQ(Read(Dir.filePath("roimcs03.tmp")), expected);
    EXPECT_EQ(StepSpectra, (std::vector<int>{10, 10, 10})); // live time in channel 0 of the shown spectrum
}

TEST_F(RoiMcsRunTest, ContinueModeNetGivesIncrementsAndGrossTheCumulativeArea)
{
    for (int mode : {0, 1}) {
        Link = FakeLink();
        ASSERT_TRUE(Run.Arm(Plan('0', mode), Page, Series));
        RunSteps(3, 4);
        ASSERT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed) << mode;
        EXPECT_EQ(std::count(Link.Log.begin(), Link.Log.end(), "clear"), 1) << "only the one at RUN";
        if (mode == 0)
            EXPECT_EQ((std::vector<int>{Series[1][0], Series[1][1], Series[1][2]}), (std::vector<int>{36, 36, 36}));
        else
            EXPECT_EQ((std::vector<int>{Series[1][0], Series[1][1], Series[1][2]}), (std::vector<int>{36, 72, 108}));
        EXPECT_EQ(Page.RealTime, 30); // cumulative times: the instrument keeps them across steps
    }
}

TEST_F(RoiMcsRunTest, AreasLeaveOutTheTimesInChannelsZeroAndOne)
{
    // A flat 10 per channel: every net is 0 when words 0 and 1 (the times) are neither summed nor
    // read as the left background, for a ROI from channel 0 as for one just above the times.
    RoiMcsPlan p = Plan('1', 0, 1);
    p.Page.RoiLow[1] = 0, p.Page.RoiHigh[1] = 50;
    p.Page.RoiLow[3] = 3, p.Page.RoiHigh[3] = 7;
    ASSERT_TRUE(Run.Arm(p, Page, Series));
    TickUntilWaiting();
    std::fill_n(Link.Memory.begin(), 1024, 10);
    Link.EndPreset(0, 10);
    TickUntilWaiting();
    ASSERT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed);
    EXPECT_EQ(Series[0][0], 0);
    EXPECT_EQ(Series[2][0], 0);
    EXPECT_TRUE(Read(Dir.filePath("run.RMC")).endsWith("No.,1,2,3\r\n0000,0,0,0\r\n"));
}

TEST_F(RoiMcsRunTest, EditsDuringARunDoNotChangeTheSeries)
{
    ASSERT_TRUE(Run.Arm(Plan('1', 0, 2), Page, Series));
    RunSteps(1, 2);
    Page.RoiHigh[2] = 0; // the user removes the ROI mid-run
    Page.RoiLow[5] = 1;
    Page.RoiHigh[5] = 3;
    Page.Count = 100;
    RunSteps(1, 2);
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed);
    EXPECT_TRUE(Read(Dir.filePath("run.RMC")).endsWith("No.,2\r\n0000,18\r\n0001,18\r\n"));
}

TEST_F(RoiMcsRunTest, AFailingBlockIsAskedAgainUntilItComesOrTheInstrumentIsLost)
{
    // Failures of block 1 within the tries, past them, and for good: the step is recorded only
    // from its own counts, never from the block's earlier contents (zeroed at RUN).
    struct Case { int Fails; double Silence; RoiMcsRun::Outcome Result; int Steps; };
    const int many = 5 * RoiMcsRun::BlockTries;
    for (const Case c : {Case{RoiMcsRun::BlockTries - 1, 0, RoiMcsRun::Outcome::Completed, 1},
                         Case{many, RoiMcsRun::StallSeconds - 1, RoiMcsRun::Outcome::Completed, 1},
                         Case{1000, RoiMcsRun::StallSeconds + 1, RoiMcsRun::Outcome::LinkLost, 0}}) {
        SCOPED_TRACE(c.Fails);
        Link = FakeLink();
        ASSERT_TRUE(Run.Arm(Plan('1', 1, 1), Page, Series));
        TickUntilWaiting();
        Link.EndPreset(3, 10);
        Run.Tick(); // the status poll that finds the step due
        Link.Log.clear();
        Link.FailReads = c.Fails;
        const double start = Clock.T;
        for (int i = 0; i < 200 && Run.Active(); ++i) {
            Run.Tick();
            // The silence lasts as long as the failures, spread over their ticks.
            if (Link.FailReads > 0)
                Clock.T = std::min(Clock.T + c.Silence / std::min(c.Fails, many), start + c.Silence);
        }
        EXPECT_EQ(Run.Result(), c.Result);
        if (c.Result == RoiMcsRun::Outcome::Completed) {
            EXPECT_EQ(std::count(Link.Log.begin(), Link.Log.end(), "read 1"), c.Fails + 1);
            EXPECT_EQ(Series[1][0], 27);
        } else {
            EXPECT_EQ(Series[1][0], 0); // no step recorded
        }
        EXPECT_EQ(Read(Run.TempFile()).contains("\r\n0000,"), c.Steps == 1);
    }
}

TEST_F(RoiMcsRunTest, AnInstrumentWithoutProgressEndsTheRunAtTheTimeOut)
{
    ASSERT_TRUE(Run.Arm(Plan('1', 1), Page, Series));
    TickUntilWaiting();
    Link.Real = 5; // progress resets the time-out
    Clock.T += RoiMcsRun::StallSeconds - 1;
    Run.Tick();
    Run.Tick();
    Clock.T += RoiMcsRun::StallSeconds - 1;
    Run.Tick();
    Run.Tick();
    EXPECT_TRUE(Run.Active());
    Clock.T += 2;
    Run.Tick();
    Run.Tick();
    EXPECT_FALSE(Run.Active());
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::NoProgress);
}

TEST_F(RoiMcsRunTest, RefusedPresetLostLinkAndFailedCopyEndTheRun)
{
    Link.PresetResult = -3;
    ASSERT_TRUE(Run.Arm(Plan('1', 1), Page, Series));
    TickUntilWaiting();
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::PresetRefused);
    EXPECT_EQ(std::count(Link.Log.begin(), Link.Log.end(), "start"), 0);

    Link = FakeLink();
    ASSERT_TRUE(Run.Arm(Plan('1', 1), Page, Series));
    TickUntilWaiting();
    Link.Lost = true;
    Run.Tick();
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::LinkLost);

    Link = FakeLink();
    RoiMcsPlan p = Plan('1', 1, 1);
    hal::SetText(p.Page.SavePath, "no/such/folder");
    ASSERT_TRUE(Run.Arm(p, Page, Series));
    RunSteps(1, 1);
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::CopyFailed);
    EXPECT_TRUE(Read(Run.TempFile()).endsWith("0000,9\r\n")); // the data stays in the temporary file
}

// The start folder fills after the first step: every later step is said, the run measures on to
// its end, the temporary file keeps only whole lines, and its reader sees exactly the steps that
// were written.
TEST_F(RoiMcsRunTest, AFullDiskLosesNoWrittenStepAndLeavesNoCutLine)
{
    ASSERT_TRUE(Run.Arm(Plan('1', 1, 4), Page, Series));
    RunSteps(1, 1);
    const qint64 oneStep = QFileInfo(Run.TempFile()).size();
    {
        FileSizeLimit full(rlim_t(oneStep + 3)); // room for three bytes of the next line
        RunSteps(3, 2);
    }
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed); // the data file is written after
    EXPECT_EQ(std::count(Warnings.begin(), Warnings.end(), "Can't save data !!"), 3);
    const QByteArray temp = Read(Run.TempFile());
    EXPECT_EQ(temp.size(), oneStep);
    EXPECT_TRUE(temp.endsWith("0000,9\r\n"));
    const hal::RoiMcsReadResult cut = hal::DecodeRoiMcsFile(temp + "0001");
    ASSERT_EQ(cut.Status, hal::RoiMcsReadStatus::Ok);
    EXPECT_EQ(cut.Data.Count, 1); // a last line without its end is no step
    EXPECT_EQ(hal::DecodeRoiMcsFile(temp + "0001,18\r\n").Data.Count, 2);
}

// A step spectrum that cannot be written (a folder holds its name) is said with its name; the
// run measures on and writes the next step's spectrum and its data file.
TEST_F(RoiMcsRunTest, AStepSpectrumThatCannotBeWrittenIsSaidAndTheRunGoesOn)
{
    for (const char *name : {"run.dat", "run.asc"}) {
        SCOPED_TRACE(name);
        RoiMcsPlan p = Plan('1', 1, 2);
        p.Page.McaSave = 1;
        hal::SetText(p.Page.FileName, name);
        const QString blocked = BuildStepFileName(Dir.path(), QString::fromLatin1(name), 1);
        const QString second = BuildStepFileName(Dir.path(), QString::fromLatin1(name), 2);
        ASSERT_TRUE(QDir().mkpath(blocked));
        Warnings.clear();
        TextSteps.clear();
        Link = FakeLink();
        ASSERT_TRUE(Run.Arm(p, Page, Series));
        RunSteps(2, 1);
        EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed);
        EXPECT_EQ(Warnings, std::vector<std::string>{("Can't save the step spectrum " + blocked + " !!").toStdString()});
        if (QFileInfo(second).suffix() == QLatin1String("dat"))
            EXPECT_TRUE(QFileInfo(second).isFile());
        else
            EXPECT_EQ(TextSteps, (std::vector<QString>{blocked, second}));
    }
}

// The step spectra and the data file go through the file writer thread: the run measures on while
// a step's file is still being written, ends only once its data file, the last file handed over,
// is written, and the step files hold what the step read, as the run wrote them before.
TEST_F(RoiMcsRunTest, StepFilesGoThroughTheWriterAndTheRunEndsAfterThem)
{
    hal::TFileWriter writer;
    WriteGate gate;
    writer.WriteOne = [&gate](const hal::FileWrite &f) {
        gate.Pass();
        return hal::WriteFileNow(f);
    };
    RoiMcsEvents e = Events();
    e.WriteFile = [&writer](hal::FileWrite f, hal::TFileWriter::FileDone done) {
        writer.Write(std::move(f), std::move(done));
    };
    RoiMcsRun run(Link, Clock, std::move(e));
    RoiMcsPlan p = Plan('1', 1, 2);
    p.Page.McaSave = 1;
    ASSERT_TRUE(run.Arm(p, Page, Series));
    for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < 100 && !(run.State() == RoiMcsRun::Phase::Waiting && Link.Acquiring); ++i)
            run.Tick();
        Link.EndPreset(5, 10);
        for (int i = 0; i < 100 && run.Step() == step; ++i)
            run.Tick();
        ++Clock.Second;
    }
    EXPECT_EQ(run.Step(), 2); // both steps measured while the first step's file waits
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(run.Tick());
    EXPECT_EQ(run.State(), RoiMcsRun::Phase::Finishing);
    EXPECT_TRUE(run.Measuring());
    EXPECT_EQ(writer.Pending(), 3);
    EXPECT_FALSE(QFile::exists(Dir.filePath("run.RMC")));

    gate.Open();
    SpinUntil([&writer] { return writer.Pending() == 0; });
    EXPECT_TRUE(run.Tick());
    EXPECT_EQ(run.Result(), RoiMcsRun::Outcome::Completed);
    EXPECT_EQ(Read(Dir.filePath("run.RMC")), Read(run.TempFile()));
    for (int number = 1; number <= 2; ++number) {
        // The step file as the run wrote it before: the plan's page with the step's start, times,
        // mode, preset, instrument 1 and channel count, then the step's counts (channels 0 and 1,
        // the times of the reply, as 0).
        hal::TrendPageRecord head = p.Page;
        head.StartYear = 2026, head.StartMonth = 12, head.StartDay = 14;
        head.StartHour = 20, head.StartMinute = 1, head.StartSecond = int16_t(number - 1);
        head.LiveTime = head.RealTime = 10;
        head.Mode = 1;
        head.PresetTime = p.Page.Preset;
        head.McaNumber = 1;
        head.Points = 1024;
        QByteArray expected(reinterpret_cast<const char *>(hal::EncodeTrendRecord(head).data()), int(hal::TrendRecordSize));
        for (int ch = 0; ch < 1024; ++ch) {
            const int32_t c = ch >= 101 && ch <= 109 ? 5 : 0;
            const char le[4] = {char(c), 0, 0, 0};
            expected.append(le, 4);
        }
        EXPECT_EQ(Read(BuildStepFileName(Dir.path(), "run.dat", number)), expected) << number;
    }
}

TEST_F(RoiMcsRunTest, StopEndsTheRunWithTheStepsSoFarAndNoDataFile)
{
    ASSERT_TRUE(Run.Arm(Plan('1', 1), Page, Series));
    RunSteps(1, 1);
    Run.Stop();
    EXPECT_FALSE(Run.Active());
    EXPECT_EQ(Link.Log.back(), "stop");
    EXPECT_FALSE(QFile::exists(Dir.filePath("run.RMC")));
    EXPECT_TRUE(Read(Run.TempFile()).endsWith("0000,9\r\n"));
    EXPECT_FALSE(Run.Tick());
}

// The preset carries the memory size, so that the link's correction compresses the 4096 channels
// read to it; the step's spectrum has the memory's channels.
TEST_F(RoiMcsRunTest, ModelsWithZeroGainRead4096ChannelsAndCorrectThem)
{
    RoiMcsPlan p = Plan('1', 1, 1);
    p.Channels = 1024;
    p.ZeroGain = true;
    ASSERT_TRUE(Run.Arm(p, Page, Series));
    RunSteps(1, 1);
    EXPECT_EQ(Run.Result(), RoiMcsRun::Outcome::Completed);
    EXPECT_EQ(StepChannels, std::vector<int>{1024});
    EXPECT_NE(std::find(Link.Log.begin(), Link.Log.end(), "preset 1024 10 1 0"), Link.Log.end());
    EXPECT_NE(std::find(Link.Log.begin(), Link.Log.end(), "read 16"), Link.Log.end());
    EXPECT_EQ(std::find(Link.Log.begin(), Link.Log.end(), "read 17"), Link.Log.end());
    EXPECT_EQ(Link.ZeroGains, 1);
}

// The run's temporary file is written in the start folder without asking: a FIFO there is
// refused, not waited on, and in a shared sticky start folder another user's link roimcs03.tmp is
// not followed, so the file it points to is neither emptied nor written.
TEST_F(RoiMcsRunTest, TheTemporaryFileIsNeverAFifoNorAStrangersLink)
{
    const QString temp = RoiMcsTempName(Dir.path(), 3);
    {
        SCOPED_TRACE("a FIFO");
        ASSERT_EQ(::mkfifo(QFile::encodeName(temp).constData(), 0600), 0);
        // Should the open wait for a reader, one comes after a while, so the test ends.
        std::atomic<bool> armed = false, released = false;
        std::thread reader([&] {
            for (int i = 0; i < 300 && !armed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!armed) {
                const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ::close(fd);
                }
            }
        });
        EXPECT_FALSE(Run.Arm(Plan('1', 1), Page, Series));
        armed = true;
        reader.join();
        EXPECT_FALSE(released.load()) << "the open waited for a reader";
        ASSERT_TRUE(QFile::remove(temp));
    }
    {
        SCOPED_TRACE("a stranger's link in a shared sticky folder");
        constexpr uid_t Victim = 61001, Stranger = 61002;
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("notes.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the victim's own words");
        f.close();
        ASSERT_TRUE(QFile::link(file, temp));
        if (::lchown(QFile::encodeName(temp).constData(), Stranger, gid_t(-1)) != 0)
            GTEST_SKIP() << "the link cannot be given to another user here";
        ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 01777), 0);
        files::CurrentUser = +[] { return Victim; };
        EXPECT_FALSE(Run.Arm(Plan('1', 1), Page, Series));
        files::CurrentUser = &::geteuid;
        ::chmod(QFile::encodeName(Dir.path()).constData(), 0700);
        EXPECT_EQ(Read(file), QByteArray("the victim's own words"));
        EXPECT_TRUE(QFileInfo(temp).isSymLink());
    }
}

TEST(RoiMcsNames, StepDataAndTemporaryFileNames)
{
    EXPECT_EQ(BuildStepFileName("/d", "run.dat", 7), "/d/run0007.dat");
    EXPECT_EQ(BuildStepFileName("/d/", "run", 12), "/d/run0012");
    EXPECT_EQ(BuildStepFileName("/d", "run.ASC", 1), "/d/run0001.ASC");
    EXPECT_EQ(BuildStepFileName("/d", "run.dat", -1), "/d/run.dat");
    EXPECT_EQ(RoiMcsDataFileName("/d", "run.dat"), "/d/run.RMC");
    EXPECT_EQ(RoiMcsDataFileName("/d", "run"), "/d/run.RMC");
    EXPECT_EQ(RoiMcsTempName("/s", 2), "/s/roimcs02.tmp");
}

} // namespace
} // namespace halmon
