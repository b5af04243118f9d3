// JobEngineTest.cpp - the job interpreter driven tick by tick with a virtual clock against a fake
// host; the digital I/O steps against the stand-in board (platform/wexbrin) in a temporary folder.
#include "JobEngine.h"
#include "JobFile.h"
#include "JobTestSupport.h"
#include "SlotSettings.h"
#include "wexbrin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

using namespace hal;

namespace {

// Command-name table shared by Job(), which turns command text into codes, and by CheckJobTable,
// which checks the same codes back against these names.
const char (*const Names)[12] = TestJobNames();

// Builds a table from "COMMAND param" lines; a missing END is not added.
JobTable Job(const std::vector<std::pair<const char *, const char *>> &rows)
{
    // The table is value-initialised, so rows past the given list keep that state; the list must
    // not hold more rows than the table (the all-CLEAR test below runs 100 rows).
    JobTable t{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row's code is found by looking up its command text in Names; the parameter text is
        // copied into the row unchanged.
        t[i].Code = JobCodeOf(Names, QByteArray(rows[i].first));
        SetText(t[i].Param, rows[i].second);
    }
    return t;
}

// Implements JobHost from public fields: the first group holds the answers a test sets before
// running a job, and the second records what the engine asked for, in order, so tests can compare
// whole call sequences.
class FakeHost : public JobHost {
public:
    // ---- what the fake answers ----
    bool Link = true;
    int McaMode = 1;
    // Returned by StoredPreset; an ACQUIRE -1 row starts with this value, as the acquire test
    // checks with 4.
    int32_t Stored = 100;
    int StatusReadsWhileRunning = 0;  // status reads that still report acquiring
    QString Dir = QStringLiteral("/data");
    bool Room = true;
    bool WriteOk = true;
    bool Image = false;
    // ReadSpectrum succeeds only for paths in this set; every attempt is still logged in
    // ReadNames.
    std::set<QString> ReadableFiles;
    // Returned by Now(); Runner::AdvanceTo adds one second to it each time Millis crosses a
    // multiple of 1000.
    DateTimeParts Clock{2024, 5, 2, 10, 30, 15, 0};
    // Virtual milliseconds returned by Ms(); only Runner and the tests move it.
    int64_t Millis = 0;
    bool ProgramStarts = true;
    int ProgramTicks = 0;            // ProgramRunning() answers true this many times
    // Nonzero means a print request has not been served yet; tests set it back to 0 to act as the
    // main window having printed.
    int PrintRequest = 0;
    // Keeps the last ROI passed in, so a request without an ROI logs the previous one again
    // ("print 2 3" twice in the print test).
    int32_t PrintRoi = 0;
    bool UseBoard = true;            // digital I/O goes to the stand-in board
    std::function<void()> OnNotify;  // runs inside Notify (a message box letting ticks through)
    bool CommandsCompleteLater = false; // instrument commands stay pending until Pending is cleared
    // The answer to CommandPending; each instrument command sets it to CommandsCompleteLater, so
    // with that flag on, every command stays pending until a test clears this.
    bool Pending = false;

    // ---- what the engine did ----
    std::vector<std::string> Calls;
    std::vector<QString> Written, Pictures, ReadNames, Notes;
    int Beeps = 0;
    QString Status;
    // Last pair passed to ShowLoop as {pass now, passes in total}.
    std::pair<int32_t, int32_t> LoopShown{0, 0};

    bool Connected() override { return Link; }
    int Mode() override { return McaMode; }
    int32_t StoredPreset() override { return Stored; }
    void StartMeas(int32_t preset) override
    {
        Calls.push_back("start " + std::to_string(preset));
        Acquiring = true;
        Pending = CommandsCompleteLater;
    }
    void StopMeas() override
    {
        Calls.push_back("stop");
        Pending = CommandsCompleteLater;
    }
    void ClearMeas() override
    {
        Calls.push_back("clear");
        Pending = CommandsCompleteLater;
    }
    void SetClearMode(int type) override
    {
        Calls.push_back("clearmode " + std::to_string(type));
        Pending = CommandsCompleteLater;
    }
    bool CommandPending() override { return Pending; }
    // Always reports 7 and logs "status"; it answers true (still acquiring) while
    // StatusReadsWhileRunning is positive, counting it down. With 5, the first five reads say true
    // and the sixth says false, which ends a WAIT -1.
    bool ReadStatus(int32_t &shown) override
    {
        shown = 7;
        Calls.push_back("status");
        if (StatusReadsWhileRunning > 0) {
            --StatusReadsWhileRunning;
            return true;
        }
        return false;
    }
    QString StartDir() override { return Dir; }
    bool CheckDiskFree(const QString &, int64_t) override { return Room; }
    // A fixed size of 3072 bytes; CheckDiskFree ignores the size it is given and answers Room.
    int64_t SpectrumFileBytes() override { return 1024 + 4 * 512; }
    void ReadAllData() override { Calls.push_back("readall"); }
    bool ImageOption() override { return Image; }
    void RedrawSpectrum() override { Calls.push_back("redraw"); }
    bool WriteSpectrum(const QString &path, bool text) override
    {
        Written.push_back(path + (text ? QStringLiteral(" text") : QString()));
        return WriteOk;
    }
    bool SavePicture(const QString &path) override
    {
        Pictures.push_back(path);
        return true;
    }
    bool ReadSpectrum(const QString &path) override
    {
        ReadNames.push_back(path);
        return ReadableFiles.count(path) != 0;
    }
    DateTimeParts Now() override { return Clock; }
    int64_t Ms() override { return Millis; }
    bool StartProgram(const QString &text) override
    {
        Calls.push_back("program " + text.toStdString());
        return ProgramStarts;
    }
    // Post-decrement: with ProgramTicks 3 it answers true three times and false on the fourth ask,
    // leaving -1, which the clear-mode test checks.
    bool ProgramRunning() override { return ProgramTicks-- > 0; }
    // The DIO calls go to the Kivo_DIO board library, which keeps its board state in files under
    // WEXBRIN_DIR (set in SetUp); only DioOutput is logged in Calls.
    int32_t DioOpen(int32_t board) override { return Kivo_DIO_Open(board); }
    int32_t DioInput(int32_t board, int32_t &value) override { return Kivo_DIO_Input(board, &value); }
    int32_t DioOutput(int32_t board, int32_t pattern, int32_t time) override
    {
        Calls.push_back("out " + std::to_string(pattern) + " " + std::to_string(time));
        return Kivo_DIO_Output(board, pattern, time);
    }
    int32_t DioReset(int32_t board, int32_t pattern) override { return Kivo_DIO_Reset_Output(board, pattern); }
    bool PrintPending() override { return PrintRequest != 0; }
    void RequestPrint(int kind, std::optional<int32_t> roi) override
    {
        if (roi)
            PrintRoi = *roi;
        PrintRequest = kind;
        Calls.push_back("print " + std::to_string(kind) + " " + std::to_string(PrintRoi));
    }
    // Only this clears PrintRequest from the engine's side; the stop at the end of the print test
    // expects the unserved request to be dropped this way.
    void CancelPrint() override { PrintRequest = 0; }
    void Beep() override { ++Beeps; }
    void Notify(const QString &text) override
    {
        Notes.push_back(text);
        // Runs a test's hook while the message is "shown", so timer ticks can re-enter the engine
        // from inside a step.
        if (OnNotify)
            OnNotify();
    }
    void ShowStatus(const QString &text, JobColour) override { Status = text; }
    void ShowLoop(int32_t now, int32_t total, JobColour) override { LoopShown = {now, total}; }

    bool Acquiring = false;
};

// The window's three timers on a virtual clock: each runs at its interval from the moment it is
// switched on, as a QTimer does.
class Runner {
public:
    Runner(JobEngine &e, FakeHost &h) : E(e), H(h) {}

    // Runs until the job stops, `until` holds, or `limitMs` of virtual time have passed.
    void Run(int64_t limitMs, const std::function<bool()> &until = {})
    {
        // All three timers run on the single virtual clock Host.Millis; the run ends at this time
        // at the latest.
        const int64_t end = H.Millis + limitMs;
        // A timer whose due time does not fit the clock belongs to an earlier run.
        for (int i = 0; i < 3; ++i)
            if (Due[i] < H.Millis || Due[i] > H.Millis + Interval(i))
                On[i] = false;
        // Picks up the timers that Start (or a tick run directly by a test) switched on before
        // this Run.
        Sync();
        while (E.Running && H.Millis < end && !(until && until())) {
            int which = -1;
            int64_t due = end;
            // The strict < keeps the earliest due timer, and on a tie the lowest index wins, so at
            // the same millisecond the step tick runs before the wait tick, which runs before the
            // check tick.
            for (int i = 0; i < 3; ++i)
                if (On[i] && Due[i] < due) {
                    due = Due[i];
                    which = i;
                }
            // With no timer on, the clock still advances to `end`, so a stalled job uses up its
            // whole time limit before the loop breaks.
            AdvanceTo(due);
            if (which < 0)
                break;
            // The next due time is set before the tick, so a timer that stays on fires again one
            // interval later; if the tick switches it off, the Sync that follows marks it off.
            Due[which] = H.Millis + Interval(which);
            if (which == 0)
                E.StepTick();
            else if (which == 1)
                E.WaitTick();
            else
                E.CheckStatTick();
            // A timer switched on during this tick gets its first due time one interval from now,
            // as QTimer::start would give it.
            Sync();
        }
    }

    // Advances in steps that stop at each whole second so that the wall clock gains exactly one
    // second per 1000 ms. For example, going from 1800 to 3200 takes steps of 200, 1000 and 200,
    // adding seconds at 2000 and 3000.
    void AdvanceTo(int64_t ms)
    {
        // The wall clock of the fake moves with the virtual one.
        while (H.Millis < ms) {
            const int64_t step = std::min<int64_t>(ms - H.Millis, 1000 - H.Millis % 1000);
            H.Millis += step;
            if (H.Millis % 1000 == 0)
                AddSecond(H.Clock);
        }
    }

    // Carries seconds into minutes, minutes into hours and hours into the day; there is no month
    // or year carry, so a run must not pass the end of a month.
    static void AddSecond(DateTimeParts &c)
    {
        if (++c.Second < 60)
            return;
        c.Second = 0;
        if (++c.Minute < 60)
            return;
        c.Minute = 0;
        if (++c.Hour < 24)
            return;
        c.Hour = 0;
        ++c.Day; // the tests stay inside one month
    }

private:
    // The interval is read from Policy on each use, so a test that changes StepMs before Start
    // (the WAKEUP test) gets the new step at once.
    int Interval(int i) const { return i == 0 ? E.Policy.StepMs : i == 1 ? E.Policy.WaitMs : E.Policy.CheckMs; }
    // Mirrors the engine's three timer flags. A timer that is newly on is due one interval from
    // now; one that stays on keeps its due time.
    void Sync()
    {
        const bool now[3] = {E.StepTimerOn, E.WaitTimerOn, E.CheckTimerOn};
        for (int i = 0; i < 3; ++i) {
            if (now[i] && !On[i])
                Due[i] = H.Millis + Interval(i);
            On[i] = now[i];
        }
    }
    JobEngine &E;
    FakeHost &H;
    // Index 0 is the step timer, 1 the wait timer and 2 the check timer, in On, Due and Interval
    // alike.
    bool On[3] = {};
    int64_t Due[3] = {};
};

class JobEngineTest : public ::testing::Test {
protected:
    // Declared before Engine and Run, which hold references to it; members are built in
    // declaration order, so this order must stay.
    FakeHost Host;
    JobEngine Engine{Host};
    Runner Run{Engine, Host};
    // A fresh folder for each test, holding the board state files that SetBoardInput writes.
    QTemporaryDir BoardDir;

    // Points the board library at this test's folder, overwriting any WEXBRIN_DIR already in the
    // environment, so tests do not share board state.
    void SetUp() override { setenv("WEXBRIN_DIR", BoardDir.path().toLocal8Bit().constData(), 1); }

    void RunJob(const JobTable &t, int64_t limitMs = 600000)
    {
        // The job must compile first; on failure the reason is printed, and the ASSERT returns
        // from RunJob without starting the engine.
        ASSERT_TRUE(CheckJobTable(t, Names).isEmpty()) << CheckJobTable(t, Names).toStdString();
        Engine.Start(t);
        Run.Run(limitMs);
    }
    // Strips the start folder and its slash, so "/data/D001.DAT" becomes "D001.DAT".
    std::vector<QString> WrittenNames() const
    {
        std::vector<QString> out;
        for (const QString &w : Host.Written)
            out.push_back(w.mid(Host.Dir.size() + 1));
        return out;
    }
    void SetBoardInput(int board, const char *hex)
    {
        const QString path = BoardDir.filePath(QStringLiteral("board%1.state").arg(board));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The state file gives the board's input pattern in hex, with the output cleared and no
        // pulse pending.
        f.write(QByteArray("input ") + hex + "\noutput 0000\npulse 0000 0\n");
    }
};

using Names_ = std::vector<QString>;

TEST_F(JobEngineTest, LoopPassNumbersNameTheWrittenFilesAndContinueAcrossLoops)
{
    // With three digits, the passes of both LOOPs share one running count: the second loop writes
    // D004 and D005 rather than starting again at D001.
    Engine.Policy.NameDigits = 3;
    RunJob(Job({{"LOOP", "3"}, {"WRITE", "D.DAT"}, {"NEXT", ""}, {"LOOP", "2"}, {"WRITE", "D.DAT"}, {"NEXT", ""}}));
    EXPECT_EQ(WrittenNames(), (Names_{"D001.DAT", "D002.DAT", "D003.DAT", "D004.DAT", "D005.DAT"}));
    EXPECT_FALSE(Engine.Running);
    // The last ShowLoop call was pass 2 of the two-pass loop.
    EXPECT_EQ(Host.LoopShown, (std::pair<int32_t, int32_t>{2, 2}));
}

TEST_F(JobEngineTest, InnerLoopNumbersFollowTheOuterOnesAndDropAfterNext2)
{
    RunJob(Job({{"LOOP", "2"}, {"LOOP2", "2"}, {"WRITE", "D.DAT"}, {"NEXT2", ""}, {"WRITE", "E.DAT"}, {"NEXT", ""}}));
    // With the default width of five digits, the inner pass number follows the outer one (D00001
    // then 00001), and outside LOOP2 only the outer number is used (E00001).
    EXPECT_EQ(WrittenNames(), (Names_{"D0000100001.DAT", "D0000100002.DAT", "E00001.DAT", "D0000200001.DAT",
                                      "D0000200002.DAT", "E00002.DAT"}));
}

TEST_F(JobEngineTest, WriteNamesPicturesAndTextFiles)
{
    struct Case {
        const char *Param;
        bool InLoop;
        int32_t LoopNo, Loop2No;
        int Digits;
        const char *File, *Picture;
    };
    const Case cases[] = {
        {"D.DAT", false, 0, 0, 5, "/data/D.DAT", "/data/D.img"},
        {"D.DAT", true, 1, 0, 5, "/data/D00001.DAT", "/data/D00001.bmp"},
        {"D.DAT", true, 12, 3, 4, "/data/D00120003.DAT", "/data/D00120003.bmp"},
        {"D", true, 7, 0, 3, "/data/D007", "/data/D007.bmp"},
        {"run.1/D.tar.DAT", true, 2, 0, 3, "/data/run.1/D002.tar.DAT", "/data/run.1/D002.bmp"},
        {"/abs/x/R.ASC", false, 0, 0, 5, "/abs/x/R.ASC", "/abs/x/R.img"},
        {"D.DAT", true, 123456, 0, 3, "/data/D123456.DAT", "/data/D123456.bmp"},
    };
    for (const Case &c : cases) {
        const JobFileNames n = JobWriteNames(QString::fromLatin1(c.Param), c.InLoop, c.LoopNo, c.Loop2No, c.Digits,
                                             QStringLiteral("/data"));
        EXPECT_EQ(n.File, QString::fromLatin1(c.File)) << c.Param;
        EXPECT_EQ(n.Picture, QString::fromLatin1(c.Picture)) << c.Param;
    }
    // Read names take the given number plus one, in four digits (0 gives 0001, 41 gives 0042), and
    // an absolute path outside a loop is used as it is.
    EXPECT_EQ(JobReadName(QStringLiteral("R.DAT"), true, 0, QStringLiteral("/d")), QStringLiteral("/d/R0001.DAT"));
    EXPECT_EQ(JobReadName(QStringLiteral("a.b/R.DAT"), true, 41, QStringLiteral("/d")), QStringLiteral("/d/a.b/R0042.DAT"));
    EXPECT_EQ(JobReadName(QStringLiteral("/x/R.DAT"), false, 3, QStringLiteral("/d")), QStringLiteral("/x/R.DAT"));
}

TEST_F(JobEngineTest, WriteReadsTheInstrumentAndWritesTextOrBinaryWithPictures)
{
    Host.Image = true;
    RunJob(Job({{"WRITE", "D.DAT"}, {"WRITE", "/x/R.asc"}}));
    // The lower-case .asc name is written as text and .DAT as binary; with Image on, each write
    // also saves a picture.
    EXPECT_EQ(Host.Written, (Names_{"/data/D.DAT", "/x/R.asc text"}));
    EXPECT_EQ(Host.Pictures, (Names_{"/data/D.img", "/x/R.img"}));
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "readall"), 2);
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "redraw"), 2);
}

TEST_F(JobEngineTest, AWriteThatCannotHappenIsReportedAndTheJobGoesOn)
{
    Host.Room = false;
    // With no free space the file is not written, the note names the full path, and the job still
    // goes on to CLEAR.
    RunJob(Job({{"WRITE", "D.DAT"}, {"CLEAR", ""}}));
    EXPECT_TRUE(Host.Written.empty());
    ASSERT_EQ(Host.Notes.size(), 1u);
    EXPECT_TRUE(Host.Notes[0].contains(QStringLiteral("/data/D.DAT")));
    EXPECT_EQ(Host.Calls.back(), "clear");

    Host.Room = true;
    Host.WriteOk = false;
    Host.Notes.clear();
    RunJob(Job({{"WRITE", "D.DAT"}}));
    ASSERT_EQ(Host.Notes.size(), 1u);
    EXPECT_TRUE(Host.Notes[0].contains(QStringLiteral("could not write")));
}

TEST_F(JobEngineTest, ReadInsideALoopNumbersTheFilesAndRetriesAMissingOne)
{
    Host.ReadableFiles = {QStringLiteral("/data/R0001.DAT"), QStringLiteral("/data/R0002.DAT")};
    // Only R0001 and R0002 can be read, so the third pass's R0003 fails; ReadNo counts only the
    // two reads that succeeded.
    RunJob(Job({{"LOOP", "3"}, {"READ", "R.DAT"}, {"NEXT", ""}, {"READ", "S.DAT"}}));
    EXPECT_EQ(Host.ReadNames, (Names_{"/data/R0001.DAT", "/data/R0002.DAT", "/data/R0003.DAT", "/data/S.DAT"}));
    EXPECT_EQ(Engine.ReadNo, 2);
}

TEST_F(JobEngineTest, WaitCountsSecondsAndWaitMinusOneWaitsForTheEndOfTheAcquisition)
{
    struct Case {
        const char *Seconds;
        int64_t AtLeastMs, AtMostMs;
    };
    // Each case starts from Millis 0, so Runner drops the timers of the previous case (see Run).
    // WAIT 3 takes about three seconds; WAIT 0 and a negative count other than -1 take one second.
    for (const Case c : {Case{"3", 3000, 3400}, Case{"0", 1000, 1400}, Case{"-5", 1000, 1400}}) {
        Host.Millis = 0;
        Host.Calls.clear();
        Engine.Start(Job({{"WAIT", c.Seconds}, {"CLEAR", ""}}));
        // The run stops as soon as CLEAR, the row after the WAIT, has been logged.
        Run.Run(10000, [&] { return !Host.Calls.empty(); });
        EXPECT_GE(Host.Millis, c.AtLeastMs) << c.Seconds;
        EXPECT_LE(Host.Millis, c.AtMostMs) << c.Seconds;
        // Stops the job so that the next case's Start begins from a stopped engine.
        Engine.Stop();
    }

    Host.Millis = 0;
    Host.Calls.clear();
    Host.StatusReadsWhileRunning = 5;
    RunJob(Job({{"ACQUIRE", "100"}, {"WAIT", "-1"}, {"STOP", ""}}));
    // Six status reads: five that report acquiring, then the one that ends the WAIT -1.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"start 100", "status", "status", "status", "status", "status",
                                                    "status", "stop"}));
}

TEST_F(JobEngineTest, AcquireStartsWithTheGivenOrStoredPresetAndHoldsAfterShortOnes)
{
    Engine.Start(Job({{"ACQUIRE", "3"}, {"CLEAR", ""}}));
    Run.Run(5000, [&] { return Host.Calls.size() == 2; });
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"start 3", "clear"}));
    EXPECT_GE(Host.Millis, 128 + 600); // the preset of 3 holds the job 600 ms
    EXPECT_EQ(Host.Status, QStringLiteral("ACQUIRE"));

    Host.Calls.clear();
    Host.Millis = 0;
    // ACQUIRE -1 takes the stored preset, 4 here, and the hold that follows is expected to be
    // shorter than the one for 3.
    Host.Stored = 4;
    Engine.Start(Job({{"ACQUIRE", "-1"}, {"CLEAR", ""}}));
    Run.Run(5000, [&] { return Host.Calls.size() == 2; });
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"start 4", "clear"}));
    EXPECT_GE(Host.Millis, 128 + 400);
    EXPECT_LT(Host.Millis, 128 + 600);

    Host.Calls.clear();
    // ACQUIRE -5 starts nothing and the job goes straight on to CLEAR.
    RunJob(Job({{"ACQUIRE", "-5"}, {"CLEAR", ""}}));
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clear"}));
}

TEST_F(JobEngineTest, PrintRequestsWaitForThePreviousOneToBeServed)
{
    // The second PRINTROI has no parameter; the log shows ROI 3 again because the host keeps the
    // last ROI it was given.
    Engine.Start(Job({{"HCOPY", ""}, {"HCOPY", ""}, {"PRINTROI", "3"}, {"PRINTROI", ""}}));
    Run.Run(2000);
    EXPECT_TRUE(Engine.Running);
    EXPECT_EQ(Engine.StepIndex, 0); // the first HCOPY waits until it was served
    // Each time a request is served, one more print row can place its request within the next 300
    // ms.
    for (int served = 0; served < 3; ++served) {
        Host.PrintRequest = 0;       // the main window printed
        Run.Run(300);
    }
    Run.Run(1000);
    EXPECT_TRUE(Engine.Running);     // the last row waits for its print
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"print 1 0", "print 1 0", "print 2 3", "print 2 3"}));
    Engine.Stop();
    EXPECT_EQ(Host.PrintRequest, 0); // a stop drops a request nobody served
}

// A print row ends only once its request was served: the row after it, END included, never
// cancels a print the main window has not taken yet, however the ticks fall.
TEST_F(JobEngineTest, APrintRowIsServedBeforeTheNextRowRuns)
{
    // Ticks are driven by hand here, so the outcome does not depend on timer order: the print row
    // holds for as many ticks as its request stays unserved.
    for (const char *row : {"PRINTROI", "HCOPY"}) {
        SCOPED_TRACE(row);
        Host.Calls.clear();
        Engine.Start(Job({{row, "-1"}, {"END", ""}, {"CLEAR", ""}}));
        for (int tick = 0; tick < 5; ++tick)
            Engine.StepTick(); // the main window has not served it yet
        EXPECT_TRUE(Engine.Running);
        EXPECT_EQ(Engine.StepIndex, 0);
        EXPECT_NE(Host.PrintRequest, 0);
        Host.PrintRequest = 0; // served
        for (int tick = 0; tick < 3; ++tick)
            Engine.StepTick();
        EXPECT_FALSE(Engine.Running);
        EXPECT_EQ(Host.Calls.size(), 1u); // one print, and no CLEAR after the END
    }
}

TEST_F(JobEngineTest, WakeupComparesEachFieldAndEveryRowWaitsForItsOwnMoment)
{
    // Now is 2024/05/02 10:30:15.
    struct Case {
        const char *Target;
        int64_t WaitSeconds; // -1: still waiting after a day
    };
    // A step of 1000 ms gives the 2100 ms tolerance below: up to two steps between the target
    // second and the CLEAR.
    Engine.Policy.StepMs = 1000; // a coarser step keeps a day of virtual time short
    const Case cases[] = {
        {"2024/05/02 08:00:00", 0},
        {"2024/05/02 08:45:00", 14 * 60 + 45},           // until 10:45:00
        {"2024/05/01 23:00:00", 12 * 3600 + 29 * 60 + 45}, // until 23:00:00
        {"2030/01/01 00:00:00", -1},
    };
    for (const Case &c : cases) {
        Host.Clock = {2024, 5, 2, 10, 30, 15, 0};
        Host.Millis = 0;
        Host.Calls.clear();
        Engine.Start(Job({{"WAKEUP", c.Target}, {"CLEAR", ""}}));
        // The case that must not fire runs only one virtual hour; the others may run up to a day.
        Run.Run(c.WaitSeconds < 0 ? 3600 * 1000LL : 24 * 3600 * 1000LL, [&] { return !Host.Calls.empty(); });
        if (c.WaitSeconds < 0) {
            EXPECT_TRUE(Host.Calls.empty()) << c.Target;
        } else {
            EXPECT_NEAR(double(Host.Millis), double(c.WaitSeconds * 1000), 2100.0) << c.Target;
            EXPECT_EQ(Host.Status, QStringLiteral("Wakeup"));
        }
        Engine.Stop();
    }

    // A second WAKEUP row waits for its own time instead of standing still until Stop.
    Host.Clock = {2024, 5, 2, 10, 30, 15, 0};
    Host.Millis = 0;
    Host.Calls.clear();
    // The first target has already passed, so CLEAR runs at once; the second, written in the
    // dotted form, waits about 45 s until 10:31:00 and then lets STOP run.
    RunJob(Job({{"WAKEUP", "2024/05/02 10:30:00"}, {"CLEAR", ""}, {"WAKEUP", "2024.5.2 10:31:00"}, {"STOP", ""}}));
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clear", "stop"}));
    EXPECT_NEAR(double(Host.Millis), 45000.0, 3100.0);
}

TEST_F(JobEngineTest, LoopControlRowsOutsideTheirLoopsPassOrBeep)
{
    // Rows in order: a NEXT with no LOOP open, a LOOP2 and NEXT2 outside any LOOP, then a LOOP 2
    // holding a LOOP 5, a CLEAR and two NEXT rows. The test expects two beeps and the CLEAR to run
    // once per outer pass.
    RunJob(Job({{"NEXT", ""}, {"LOOP2", "2"}, {"NEXT2", ""}, {"LOOP", "2"}, {"LOOP", "5"}, {"CLEAR", ""}, {"NEXT", ""},
                {"NEXT", ""}}));
    EXPECT_EQ(Host.Beeps, 2);
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "clear"), 2); // the inner LOOP 5 passed
    EXPECT_FALSE(Engine.Running);
}

TEST_F(JobEngineTest, LoopCountsBeyondSixteenBits)
{
    Engine.Start(Job({{"LOOP", "100000"}, {"CLEAR", ""}, {"NEXT", ""}}));
    // Ticks are driven by hand, so the count is reached without any virtual time passing.
    while (Engine.Running && Engine.LoopNo < 40000)
        Engine.StepTick();
    EXPECT_EQ(Engine.LoopTotal, 100000);
    // When LoopNo reaches 40000, 60001 passes are left; the counts hold values above 65535.
    EXPECT_EQ(Engine.LoopLeft, 100000 - 40000 + 1);
}

TEST_F(JobEngineTest, TheMostNegativeWaitAndLoopCountsActAsZero)
{
    // INT_MIN, the most negative 32-bit count, must act as WAIT 0: one second.
    Engine.Start(Job({{"WAIT", "-2147483648"}, {"CLEAR", ""}}));
    Run.Run(10000, [&] { return !Host.Calls.empty(); });
    EXPECT_LE(Host.Millis, 1400); // one second, as WAIT 0
    Engine.Stop();
    Host.Calls.clear();
    // LOOP INT_MIN gives one pass, as LOOP 0 would. LOOP2 INT_MIN inside LOOP 2 runs its body once
    // per outer pass, hence two STOPs.
    RunJob(Job({{"LOOP", "-2147483648"}, {"CLEAR", ""}, {"NEXT", ""}, {"LOOP", "2"}, {"LOOP2", "-2147483648"},
                {"STOP", ""}, {"NEXT2", ""}, {"NEXT", ""}}),
           60000);
    EXPECT_FALSE(Engine.Running);
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "clear"), 1); // one pass, as LOOP 0
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "stop"), 2);
}

TEST_F(JobEngineTest, ClearModesStopClearAndProgram)
{
    Host.ProgramTicks = 3;
    // The four clear-mode rows send modes 0 to 3 in the order they are written here.
    RunJob(Job({{"MEM,RLT Clr", ""}, {"MEM no Clr", ""}, {"R,LT no Clr", ""}, {"MEM,RLT no", ""}, {"STOP", ""},
                {"PROGRAM", "/usr/bin/true"}, {"CLEAR", ""}}));
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clearmode 0", "clearmode 1", "clearmode 2", "clearmode 3", "stop",
                                                    "program /usr/bin/true", "clear"}));
    EXPECT_EQ(Host.ProgramTicks, -1); // asked until the program had ended

    Host.Calls.clear();
    Host.ProgramStarts = false; // the host reported the failure; the job goes on
    RunJob(Job({{"PROGRAM", "nothing"}, {"CLEAR", ""}}));
    EXPECT_EQ(Host.Calls.back(), "clear");
}

TEST_F(JobEngineTest, AJobWithoutEndStopsAfterTheLastRowAndUnknownCodesHold)
{
    JobTable t{};
    for (JobStep &s : t)
        s.Code = 8; // CLEAR
    RunJob(t);
    // Every one of the table's rows ran as CLEAR, and the job stopped after the last row without
    // an END.
    EXPECT_EQ(Host.Calls.size(), 100u);
    EXPECT_FALSE(Engine.Running);

    // A code that names no command holds the job at that row.
    t[0].Code = -1;
    Engine.Start(t);
    Run.Run(3000);
    EXPECT_TRUE(Engine.Running);
    EXPECT_EQ(Engine.StepIndex, 0);
}

TEST_F(JobEngineTest, DigitalIoAgainstTheStandInBoard)
{
    SetBoardInput(0, "0f");
    // OUTBIT sets bits 3 on board 0 with no pulse time, RESETBIT clears bit 1, leaving 2, and
    // INBIT waits until the input matches ff.
    Engine.Start(Job({{"OUTBIT", "0, 3, 0"}, {"RESETBIT", "0,1"}, {"INBIT", "0, ff"}, {"CLEAR", ""}}));
    Run.Run(2000);
    EXPECT_TRUE(Engine.DioOpen);
    EXPECT_EQ(Engine.StepIndex, 2); // INBIT waits: the input reads 0x0f
    int32_t out = -1;
    ASSERT_EQ(Kivo_DIO_Read_Output(0, &out), 0);
    EXPECT_EQ(out, 2);
    // Once the input file reads ff, INBIT passes and the job runs CLEAR and ends.
    SetBoardInput(0, "ff");
    Run.Run(2000);
    EXPECT_FALSE(Engine.Running);
    EXPECT_EQ(Host.Calls.back(), "clear");
    EXPECT_EQ(Host.Beeps, 0);

    // A pulse drops its bits once its time has passed; bits set without a time stay.
    ASSERT_EQ(Kivo_DIO_Output(0, 1, 0), 0);
    ASSERT_EQ(Kivo_DIO_Output(0, 8, 500), 0); // long enough to be seen on a loaded machine
    ASSERT_EQ(Kivo_DIO_Read_Output(0, &out), 0);
    EXPECT_EQ(out, 1 | 8);
    for (int waited = 0; waited < 5000 && out != 1; waited += 20) {
        usleep(20 * 1000);
        ASSERT_EQ(Kivo_DIO_Read_Output(0, &out), 0);
    }
    EXPECT_EQ(out, 1);
}

TEST_F(JobEngineTest, ABoardThatDoesNotOpenBeepsAndTheRowPasses)
{
    // Board 99 does not open, so the row beeps, no output is sent (there is no "out" entry in
    // Calls) and the job goes on.
    RunJob(Job({{"OUTBIT", "99, 1, 0"}, {"CLEAR", ""}}));
    EXPECT_EQ(Host.Beeps, 1);
    EXPECT_FALSE(Engine.DioOpen);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clear"}));
}

TEST_F(JobEngineTest, ALostLinkEndsTheJobWithAMessage)
{
    // One job waits on an unserved print request and the other on a WAIT -1 that keeps reporting
    // acquiring; losing the link must end either one with a note.
    for (const char *wait : {"HCOPY", "WAIT"}) {
        Host.Notes.clear();
        Host.Link = true;
        Host.PrintRequest = 1; // nobody serves it
        Host.StatusReadsWhileRunning = 1000000;
        Engine.Start(Job({{wait, std::string(wait) == "WAIT" ? "-1" : ""}, {"CLEAR", ""}}));
        // Set again after Start, so the request is pending whatever Start did with it.
        Host.PrintRequest = 1;
        Run.Run(1000);
        ASSERT_TRUE(Engine.Running);
        Host.Link = false;
        Run.Run(1000);
        EXPECT_FALSE(Engine.Running) << wait;
        ASSERT_EQ(Host.Notes.size(), 1u);
        EXPECT_TRUE(Host.Notes[0].contains(QStringLiteral("lost")));
    }
}

TEST_F(JobEngineTest, AStepThatShowsAMessageDoesNotRunAgainMeanwhile)
{
    Host.Room = false;
    int nested = 0;
    // Two ticks from inside the message box: a nested count of 1 shows that the failing WRITE did
    // not run again and notify a second time.
    Host.OnNotify = [&] {
        // The message box lets timer ticks through.
        ++nested;
        Engine.StepTick();
        Engine.StepTick();
    };
    RunJob(Job({{"WRITE", "D.DAT"}, {"CLEAR", ""}}));
    EXPECT_EQ(nested, 1);
    // Only CLEAR is logged; the WRITE that could not happen sends no instrument call.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clear"}));
}

TEST_F(JobEngineTest, CompilingRefusesParametersThatDoNotReadAsNumbers)
{
    struct Case {
        const char *Command, *Param;
        bool Ok;
    };
    const Case cases[] = {
        {"ACQUIRE", "100", true}, {"ACQUIRE", "-1", true}, {"ACQUIRE", "ten", false}, {"ACQUIRE", "", false},
        {"WAIT", "1.5", false}, {"LOOP", "2147483647", true}, {"LOOP", "2147483648", false}, {"LOOP2", "3x", false},
        {"PRINTROI", "", true}, {"PRINTROI", "-1", true}, {"PRINTROI", "a", false},
        {"WAKEUP", "2024/05/02 10:30:15", true}, {"WAKEUP", "2024/05/02 10:30", false},
        {"WAKEUP", "2024/05/02 10:xx:15", false}, {"INBIT", "0, ff", true}, {"INBIT", "0", false},
        {"INBIT", "", false}, {"INBIT", "0, zz", false}, {"OUTBIT", "1 3 500", true}, {"OUTBIT", "1,3", true},
        {"OUTBIT", "1,3,12345", false}, {"RESETBIT", "0,ffff", true}, {"RESETBIT", "0,fffff", false},
        {"WRITE", "anything", true},
    };
    for (const Case &c : cases) {
        int row = -1;
        // The row under test is row 2 (numbered from 1) behind a CLEAR, so each refusal must
        // report row 2 and begin its text with "Row 2 (COMMAND)".
        const QString why = CheckJobTable(Job({{"CLEAR", ""}, {c.Command, c.Param}}), Names, &row);
        EXPECT_EQ(why.isEmpty(), c.Ok) << c.Command << " " << c.Param;
        if (!c.Ok) {
            EXPECT_EQ(row, 2);
            EXPECT_TRUE(why.startsWith(QStringLiteral("Row 2 (%1)").arg(QLatin1String(c.Command)))) << why.toStdString();
        }
    }
    // Rows after END are not looked at.
    EXPECT_TRUE(CheckJobTable(Job({{"END", ""}, {"WAIT", "x"}}), Names).isEmpty());
}

TEST(JobWriteFolders, AreMadeForWriteRowsUpToEndOnly)
{
    QTemporaryDir dir;
    // Only "a/b" is made: the WRITE after END is not part of the job, and "D.DAT" needs no folder.
    JobTable t = Job({{"WRITE", "a/b/D.DAT"}, {"WRITE", "D.DAT"}, {"END", ""}, {"WRITE", "c/D.DAT"}});
    MakeWriteFolders(t, dir.path());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("c"))));
}

} // namespace

TEST_F(JobEngineTest, ACommandThatCompletesLaterHoldsTheNextRowAndTheStatusChecks)
{
    // Every instrument command now stays pending until the test clears Pending; StartMeas sets it
    // again, which is why it is cleared once more after the start.
    Host.CommandsCompleteLater = true;
    Host.StatusReadsWhileRunning = 1;
    ASSERT_TRUE(CheckJobTable(Job({{"CLEAR", ""}, {"ACQUIRE", "50"}, {"WAIT", "-1"}, {"STOP", ""}, {"END", ""}}), Names).isEmpty());
    Engine.Start(Job({{"CLEAR", ""}, {"ACQUIRE", "50"}, {"WAIT", "-1"}, {"STOP", ""}, {"END", ""}}));
    using Calls = std::vector<std::string>;
    // The clear is under way: however long it takes, the start waits for it.
    Run.Run(5000);
    EXPECT_EQ(Host.Calls, (Calls{"clear"}));
    EXPECT_EQ(Engine.StepIndex, 1);
    Host.Pending = false;
    Run.Run(5000);
    EXPECT_EQ(Host.Calls, (Calls{"clear", "start 50"}));
    // The wait for the end of the acquisition asks nothing before the start has completed.
    Host.Pending = false;
    // One step lets the WAIT -1 row switch on the check timer.
    Run.Run(Engine.Policy.StepMs);
    EXPECT_TRUE(Engine.CheckTimerOn);
    // While the start is pending, the check timer asks for no status.
    Host.Pending = true;
    Run.Run(2000);
    EXPECT_EQ(Host.Calls, (Calls{"clear", "start 50"}));
    Host.Pending = false;
    Run.Run(2000, [&] { return Host.Calls.size() == 5; });
    // One status read that reports acquiring, one that does not, and then STOP.
    EXPECT_EQ(Host.Calls, (Calls{"clear", "start 50", "status", "status", "stop"}));
    Host.Pending = false;
    Run.Run(2000);
    EXPECT_FALSE(Engine.Running);
}

TEST(JobSlotWriteName, PassNumbersReplaceTheLastCharactersOfTheName)
{
    const QString dir = QStringLiteral("/data");
    struct Case {
        const char *param;
        bool inLoop;
        int32_t loopNo, loop2Left;
        int slot;
        const char *name;
    };
    // Cases: the '$' marks of the file name are replaced by the pass numbers, a folder's '$' is
    // not, and each name gets ".#" with the slot number in two digits.
    const Case cases[] = {
        {"D$$.DAT", true, 0, 0, 1, "/data/D0101.DAT.#01"},
        {"D$$.DAT", true, 1, 0, 3, "/data/D0201.DAT.#03"},
        {"D$$.DAT", true, 0, 3, 2, "/data/D0104.DAT.#02"},   // LOOP2 3, its passes 1, 2, 3: 04, 03, 02
        {"D$$.DAT", true, 0, 2, 2, "/data/D0103.DAT.#02"},
        {"D$$.DAT", true, 0, 1, 2, "/data/D0102.DAT.#02"},
        {"D.DAT", true, 11, 0, 4, "/data/D121.DAT.#04"},     // no '$': the numbers as they are
        {"R$$$$$$$$$$$$.X", true, 4, 0, 1, "/data/R00000000050000000001.X.#01"},
        {"D$$X.DAT", true, 0, 0, 5, "/data/D$0101.DAT.#05"}, // the last k characters, '$' or not
        {"D$$.DAT", false, 5, 0, 2, "/data/D$$.DAT.#02"},    // outside a LOOP: the name as given
        {"D.DAT", false, 0, 0, 12, "/data/D.DAT.#12"},
        {"/abs/run.d/D$$.DAT", true, 0, 0, 1, "/abs/run.d/D0101.DAT.#01"},
        {"sub$/D$$", true, 1, 0, 1, "/data/sub$/D0201.#01"}, // '$' of a folder counts for nothing
        {"RUN$$.asc", true, 1, 0, 4, "/data/RUN0201.asc.#04"},
        {"D$$.DAT", true, 99, 0, 1, "/data/D10001.DAT.#01"}, // numbers wider than k keep every digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(JobSlotWriteName(QString::fromLatin1(c.param), c.inLoop, c.loopNo, c.loop2Left, c.slot, dir),
                  QString::fromLatin1(c.name))
            << c.param << " " << c.loopNo << " " << c.loop2Left;
}

namespace {

// The multi-instrument rules: every slot written, pass numbers advanced by WRITE.
class SlotsHost : public FakeHost {
public:
    // Returned by WriteSlots; a WRITE row writes one file for each slot listed here.
    std::vector<int> Slots{1, 3};
    int HeldWrites = 0; // SpectraCurrent() answers false this many times
    std::set<QString> Unwritable;
    JobReadResult ReadAnswer = JobReadResult::Read;
    std::vector<std::pair<QString, JobColour>> Shown;
    std::vector<QString> NotesShown;
    int Finished = 0;
    std::vector<int> WriteSlots() override { return Slots; }
    // Post-decrement: with HeldWrites 3 it answers false three times and true after that.
    bool SpectraCurrent() override { return HeldWrites-- <= 0; }
    // Records every path and fails those in Unwritable with the given reason, then calls done at
    // once, before this function returns.
    void WriteSlotSpectra(const SlotFiles &files, bool text, const std::function<void(const WriteFailures &)> &done) override
    {
        WriteFailures failed;
        for (const auto &[slot, path] : files) {
            Written.push_back(path + (text ? QStringLiteral(" text") : QString()));
            if (Unwritable.count(path))
                failed.push_back({path, false, QStringLiteral("No space left on device")});
        }
        done(failed);
    }
    void WriteFinished() override { ++Finished; }
    JobReadResult ReadJobSpectrum(const QString &path) override
    {
        ReadNames.push_back(path);
        return ReadAnswer;
    }
    void ShowStatus(const QString &text, JobColour colour) override
    {
        // Also forwards to the base, so Status holds the last text as well, which the SAVE check
        // reads.
        FakeHost::ShowStatus(text, colour);
        Shown.emplace_back(text, colour);
    }
    // Plain status texts are recorded as Black.
    void ShowStatusText(const QString &text) override { Shown.emplace_back(text, JobColour::Black); }
    void ShowNote(const QString &text) override { NotesShown.push_back(text); }
};

// A 500 ms step with no pause after short presets, and every multi-slot rule switched on.
JobPolicy MultiPolicy()
{
    JobPolicy p;
    p.StepMs = 500;
    p.ShortPresetPause = false;
    p.PassNumbersByWrite = p.WriteEverySlot = p.RepeatBadRead = p.RowStatusTexts = p.PrintRowsPass = true;
    return p;
}

class MultiEngineTest : public ::testing::Test {
protected:
    SlotsHost Host;
    JobEngine Engine{Host, MultiPolicy()};
    Runner Run{Engine, Host};
    std::vector<QString> Names_() const
    {
        std::vector<QString> out;
        for (const QString &w : Host.Written)
            out.push_back(w.mid(Host.Dir.size() + 1));
        return out;
    }
};

} // namespace

TEST_F(MultiEngineTest, WriteNamesEverySlotAndEachWriteRowAdvancesThePass)
{
    // Each WRITE row advances the pass number by one, inside and outside the loop: D01, T02, D03,
    // T04, and E.DAT has no '$' to replace.
    Engine.Start(Job({{"LOOP", "2"}, {"WRITE", "D$$.DAT"}, {"WRITE", "T$$.asc"}, {"NEXT", ""}, {"WRITE", "E.DAT"},
                      {"END", ""}}));
    Run.Run(60000);
    EXPECT_FALSE(Engine.Running);
    EXPECT_EQ(Names_(), (std::vector<QString>{"D0101.DAT.#01", "D0101.DAT.#03", "T0201.asc.#01 text", "T0201.asc.#03 text",
                                              "D0301.DAT.#01", "D0301.DAT.#03", "T0401.asc.#01 text",
                                              "T0401.asc.#03 text", "E.DAT.#01", "E.DAT.#03"}));
    // WriteFinished is called once per WRITE row that ran: four in the loop plus E.DAT.
    EXPECT_EQ(Host.Finished, 5);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{})); // no instrument read, no free-space check
}

TEST_F(MultiEngineTest, WriteWaitsForCurrentSpectraAndReportsTheFilesNotWritten)
{
    Host.HeldWrites = 3;
    Host.Unwritable = {QStringLiteral("/data/D.DAT.#03")};
    Engine.Start(Job({{"WRITE", "D.DAT"}, {"END", ""}}));
    // Three 500 ms steps while the spectra are not current: nothing is written, the row holds, and
    // the status shows SAVE.
    Run.Run(3 * 500);
    EXPECT_TRUE(Host.Written.empty());
    EXPECT_EQ(Engine.StepIndex, 0);
    EXPECT_EQ(Host.Status, QStringLiteral("SAVE"));
    Run.Run(5000);
    EXPECT_FALSE(Engine.Running);
    EXPECT_EQ(Host.Written.size(), 2u); // slot 1 is written though slot 3 is not
    ASSERT_EQ(Host.Notes.size(), 1u);
    // The folder once, then the names: long folders do not push the names out of the box.
    EXPECT_TRUE(Host.Notes[0].contains(QStringLiteral("\n/data:\n    D.DAT.#03"))) << Host.Notes[0].toStdString();
    EXPECT_FALSE(Host.Notes[0].contains(QStringLiteral("D.DAT.#01")));
}

// A host that gave up waiting on some slots: the others are written, then the job ends, naming
// what was left out and what could not be written.
TEST_F(MultiEngineTest, WriteOfTheFreshSlotsEndsTheJobWhenSlotsWereLeftOut)
{
    // Writes only slot 1 and reports slot 3 as left out; the test expects the job to end after
    // that first WRITE.
    struct LeavingHost : SlotsHost {
        std::vector<int> FreshSlots() override { return {1}; }
        QString WriteLeftOut() override { return QStringLiteral("MCA#3 left out."); }
    } host;
    host.Slots = {1, 3};
    host.Unwritable = {QStringLiteral("/data/D0101.DAT.#01")};
    JobEngine engine{host, MultiPolicy()};
    Runner run{engine, host};
    engine.Start(Job({{"LOOP", "2"}, {"WRITE", "D$$.DAT"}, {"NEXT", ""}, {"END", ""}}));
    run.Run(60000);
    EXPECT_FALSE(engine.Running);
    EXPECT_EQ(host.Written, (std::vector<QString>{QStringLiteral("/data/D0101.DAT.#01")}));
    EXPECT_EQ(host.Finished, 1);
    ASSERT_EQ(host.Notes.size(), 1u);
    EXPECT_EQ(host.Notes[0], QStringLiteral("MCA#3 left out.\n\nThe job could not write these spectrum files:\n/data:\n"
                                            "    D0101.DAT.#01: No space left on device\n\nThe job was stopped."));
}

TEST_F(MultiEngineTest, ReadOfABadCountRepeatsTheRowInsideALoopAndPassesOutsideOne)
{
    Host.ReadAnswer = JobReadResult::BadCount;
    Engine.Start(Job({{"LOOP", "2"}, {"READ", "R.DAT"}, {"NEXT", ""}, {"READ", "S.DAT"}, {"END", ""}}));
    // Inside the loop a bad count repeats the READ row, and each attempt takes the next read
    // number.
    Run.Run(60000, [&] { return Host.ReadNames.size() == 3; });
    EXPECT_EQ(Engine.StepIndex, 1);
    EXPECT_EQ(Host.ReadNames, (std::vector<QString>{"/data/R0001.DAT", "/data/R0002.DAT", "/data/R0003.DAT"}));
    Host.ReadAnswer = JobReadResult::Read;
    Run.Run(60000);
    EXPECT_FALSE(Engine.Running);
    EXPECT_EQ(Host.ReadNames.back(), QStringLiteral("/data/S.DAT"));
    // Six reads in all: R0001 to R0003 from the repeats, R0004 and R0005 for the two passes, then
    // S.DAT.
    EXPECT_EQ(Host.ReadNames.size(), 6u); // R0004 in the first pass, R0005 in the second, then S
}

TEST_F(MultiEngineTest, StatusTextsPrintRowsPassAndNoShortPresetPause)
{
    Host.StatusReadsWhileRunning = 1;
    Engine.Start(Job({{"CLEAR", ""}, {"ACQUIRE", "2"}, {"HCOPY", ""}, {"PRINTROI", "1"}, {"HCOPY", ""},
                      {"WAIT", "-1"}, {"STOP", ""}, {"END", ""}}));
    Run.Run(60000);
    EXPECT_FALSE(Engine.Running);
    using Shown = std::vector<std::pair<QString, JobColour>>;
    // Status texts for CLEAR and ACQUIRE, then DONE in white for WAIT -1 and STOP.
    EXPECT_EQ(Host.Shown, (Shown{{"CLEAR", JobColour::Black}, {"ACQUIRE", JobColour::Red}, {"DONE", JobColour::White},
                                 {"DONE", JobColour::White}}));
    EXPECT_EQ(Host.NotesShown, (std::vector<QString>{"HCOPY skipped: no printer in the controller",
                                                     "PRINTROI skipped: no printer in the controller",
                                                     "HCOPY skipped: no printer in the controller"}));
    // With PrintRowsPass, print rows only show a note and never place a request.
    EXPECT_EQ(Host.PrintRequest, 0);
    // The rows ran one per 500 ms tick: a preset of 2 holds nothing.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"clear", "start 2", "status", "status", "stop"}));
}

TEST(JobCompile, AnAcquireLimitRefusesPresetsOutsideItNamingTheRow)
{
    const char (*names)[12] = TestJobNames();
    int row = 0;
    // With a limit of 65535, -1 (the stored preset) and 1 to 65535 pass; 0, -2 and anything above
    // the limit are refused.
    for (const char *ok : {"-1", "1", "65535"})
        EXPECT_TRUE(CheckJobTable(Job({{"ACQUIRE", ok}, {"END", ""}}), names, &row, 65535).isEmpty()) << ok;
    for (const char *bad : {"0", "-2", "65536", "70000"}) {
        const QString why = CheckJobTable(Job({{"CLEAR", ""}, {"ACQUIRE", bad}, {"END", ""}}), names, &row, 65535);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Row 2 (ACQUIRE)"))) << why.toStdString();
        EXPECT_EQ(row, 2);
    }
    // Rows after END are not the job's.
    EXPECT_TRUE(CheckJobTable(Job({{"END", ""}, {"ACQUIRE", "70000"}}), names, &row, 65535).isEmpty());
    // Without a limit argument, the same 70000 preset is accepted.
    EXPECT_TRUE(CheckJobTable(Job({{"ACQUIRE", "70000"}, {"END", ""}}), names, &row).isEmpty());
}
