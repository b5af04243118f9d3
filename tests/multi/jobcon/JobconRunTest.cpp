// JobconRunTest.cpp - the controller's job window against simulated instruments: a whole job over
// four instruments written to files checked byte for byte at a frozen clock, the state sum of
// WAIT -1 on the wire, READ into slots 17 and 0, job files of both forms, the refusals and
// failures a job meets (a refused preset, a print row, a link failure, a silent instrument), and
// WRITE's files written on the file writer thread while the next row waits for them.
#include "CompletionWatch.h"
#include "../control/ControlFixture.h"

#include "FifoWatchdog.h"
#include "GridTyping.h"
#include "PlainUserAccess.h"
#include "SlotFile.h"
#include "WriteGate.h"

#include "JobFile.h"
#include "Options.h"
#include "JobconUnit.h"
#include "PathUtil.h"
#include "SaveFileDialog.h"
#include "SpcFile.h"
#include "udp/UdpTransport.h"
#include "UDPUnit.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <sys/stat.h>

using namespace halmulti;

namespace {

using Model = mcasim::Model;

using Rows = std::vector<std::pair<const char *, const char *>>;

// A table from "COMMAND", "param" rows, by the data module's names.
hal::JobTable Job(const Rows &rows)
{
    hal::JobTable t{};
    hal::ClearJobTable(t);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        t[i].Code = hal::JobCodeOf(ComData->JobCommandNames, QByteArray(rows[i].first));
        hal::SetText(t[i].Param, rows[i].second);
    }
    return t;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int CountPrefix(const std::vector<std::string> &log, const std::string &prefix)
{
    return int(std::count_if(log.begin(), log.end(), [&](const std::string &d) { return d.rfind(prefix, 0) == 0; }));
}

class JobconRun : public ControlFixture {
protected:
    // Every datagram of every instrument in the order the simulator received them.
    std::mutex WireLock;
    std::vector<std::pair<int, std::string>> Wire;

    void SetUp() override
    {
        ControlFixture::SetUp();
        Sim.SetDatagramObserver([this](int index, const mcasim::LoggedDatagram &d) {
            std::lock_guard<std::mutex> lock(WireLock);
            Wire.emplace_back(index, d.Bytes);
        });
    }
    // The simulator's thread ends before the wire log it writes to goes (the fixture's simulator
    // outlives this class's members).
    void TearDown() override
    {
        ControlFixture::TearDown();
        Sim.Stop();
    }
    std::size_t WireSize()
    {
        std::lock_guard<std::mutex> lock(WireLock);
        return Wire.size();
    }

    // Connects `slots` from their lamps, then shows the job window with `job` as its auto-save.
    void Open(const std::vector<int> &linked, const Rows &job)
    {
        WriteControllerInf({});
        StartForms();
        for (int slot : linked)
            DoubleClickLamp(slot);
        for (int slot : linked)
            ASSERT_TRUE(Connected(slot)) << slot;
        ASSERT_TRUE(hal::SaveJobFile(Dir.filePath(QStringLiteral("halmulti.TMP")), Job(job)));
        frmMain->Jobcon1->trigger();
        ASSERT_TRUE(frmJobcon->isVisible());
        frmJobcon->JobconTimer.setInterval(20); // the rows as the 500 ms tick runs them, faster
    }
    void Start() { QTest::mouseClick(frmJobcon->StartButton, Qt::LeftButton); }

    // Runs the job to its end; while it waits for the acquisitions the instruments' clock moves
    // on `step` seconds at a time. `onWait` runs at the first moment of each WAIT -1.
    void RunToEnd(double step = 2, const std::function<void()> &onWait = {}, int ms = 60000)
    {
        bool waiting = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                const bool now = frmJobcon->CheckStatTimer.isActive();
                if (now && !waiting && onWait)
                    onWait();
                waiting = now;
                if (now)
                    Sim.AdvanceClock(step);
                return !frmJobcon->Running();
            },
            ms));
    }
};

// What a slot's file must hold: its record, and the counts of the instrument's memory as the
// polling shows them (PHA: the times in channels 0 and 1; model 2: 4096 channels, zero and gain).
QByteArray ExpectedFile(const hal::SlotSettings &s, std::vector<int32_t> memory, bool zeroGain)
{
    std::vector<int32_t> counts(hal::MaxChannels, 0);
    const int n = hal::MemoryChannels(s);
    if (zeroGain) {
        memory.resize(4096);
        memory[0] = memory[1] = 0;
        const int shift = 265 - 255; // the settings' zero over its neutral value
        for (int k = 0; k < n; ++k) {
            int64_t sum = 0;
            for (int c = 4 * k; c < 4 * k + 4; ++c)
                sum += c >= shift ? memory[std::size_t(c - shift)] : 0;
            counts[std::size_t(k)] = int32_t(sum);
        }
    } else {
        std::copy_n(memory.begin(), std::min<std::size_t>(memory.size(), std::size_t(n)), counts.begin());
    }
    if (s.Mode == 1) {
        counts[0] = s.LiveTime;
        counts[1] = s.RealTime;
    }
    const std::vector<uint8_t> image = hal::EncodeSpcFile(s, counts.data());
    return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
}

TEST_F(JobconRun, AJobOverFourInstrumentsWritesEveryPassAfterTheAcquisitionsEnded)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    AddInstrument(3, Model::QuissaMcs, 2, [](hal::SlotSettings &s) {
        s.McsDwell = 1;
        s.McsDwellUnit = 3;
    });
    AddInstrument(4, Model::Quissa, 1, [](hal::SlotSettings &s) { s.Zero = 265; });
    Open({1, 2, 3, 4}, {{"LOOP", "2"}, {"CLEAR", ""}, {"ACQUIRE", "5"}, {"WAIT", "-1"}, {"WRITE", "RUN$$.DAT"},
                            {"NEXT", ""}, {"END", ""}});
    // The first ACQUIRE's preset is every instrument's preset time from Start on.
    Start();
    ASSERT_TRUE(frmJobcon->Running());
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(ComData->Slots[std::size_t(slot)].PresetTime, 5) << slot;
    EXPECT_FALSE(frmJobcon->StartButton->isEnabled());
    std::vector<std::size_t> waitBegan;
    std::map<int, QByteArray> firstPass;
    RunToEnd(2, [&] {
        waitBegan.push_back(WireSize());
        if (waitBegan.size() == 2)
            for (int slot = 1; slot <= 4; ++slot)
                firstPass[slot] = ReadAll(Dir.filePath(QStringLiteral("RUN0101.DAT.#%1").arg(slot, 2, 10, QLatin1Char('0'))));
    });
    ASSERT_EQ(waitBegan.size(), 2u);
    // On the wire: each pass's starts all came before its WAIT -1 asked anything.
    {
        std::lock_guard<std::mutex> lock(WireLock);
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < Wire.size(); ++i)
            if (Wire[i].second.rfind("$G", 0) == 0)
                starts.push_back(i);
        ASSERT_EQ(starts.size(), 8u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_LT(starts[k], waitBegan[0]);
            EXPECT_LT(starts[4 + k], waitBegan[1]);
            EXPECT_GT(starts[4 + k], waitBegan[0]);
        }
    }
    // Eight files, each the instrument's final memory and record: the second pass's now, the
    // first pass's as they were when the second began.
    for (int slot = 1; slot <= 4; ++slot) {
        const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
        const QString last = Dir.filePath(QStringLiteral("RUN0201.DAT.#%1").arg(slot, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(ReadAll(last), ExpectedFile(s, Sim.Counts(Inst[slot]), slot == 4)) << slot;
        for (const QByteArray &bytes : {firstPass[slot], ReadAll(last)}) {
            ASSERT_GE(bytes.size(), 1024) << slot;
            const hal::SpcReadResult r = hal::DecodeSpcFile(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                            std::size_t(bytes.size()), bytes.size(), s, hal::SettingsSignature);
            ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << slot;
            // The preset was reached: live time (PHA) or sweeps done (MCS).
            EXPECT_GE(r.Settings.LiveTime, 5) << slot;
            EXPECT_EQ(r.Settings.Running, 0) << slot;
        }
    }
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("RUN*")}).size(), 8);
    // The run is over: editing and Start again, the marker read-only, the auto-save written.
    EXPECT_TRUE(frmJobcon->StartButton->isEnabled());
    EXPECT_FALSE(QFileInfo(Dir.filePath(QStringLiteral("STOPREAD.TMP"))).permissions() & QFile::WriteOwner);
    frmJobcon->close();
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("halmulti.TMP"))));
}

// A running job owns the instruments' files: the control window's four File items are off from
// Start until END, then on again.
TEST_F(JobconRun, TheControlWindowsFileItemsAreOffWhileAJobRunsAndOnAgainAfterEnd)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"CLEAR", ""}, {"ACQUIRE", "2"}, {"WAIT", "-1"}, {"END", ""}});
    const QList<QAction *> items = {frmMain->SaveFiles1, frmMain->QuickSaveFiles1, frmMain->SetFileComment1,
                                    frmMain->SetFilePath1};
    for (QAction *a : items)
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
    Start();
    ASSERT_TRUE(frmJobcon->Running());
    for (QAction *a : items)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    RunToEnd();
    EXPECT_EQ(ComData->JobRunning, 0);
    for (QAction *a : items)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Enabled for real: the comment grid opens from the File menu again.
    Prompter.Asked.clear();
    frmMain->SetFileComment1->trigger();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Kind, "modal");
}

TEST_F(JobconRun, TheStateSumAsksEachConnectedInstrumentOnceAndKeepsTheSilentOnesLastState)
{
    AddInstrument(1, Model::Quorra, 1, [](hal::SlotSettings &s) { s.PresetTime = 100; });
    AddInstrument(2, Model::Quorra, 1, [](hal::SlotSettings &s) { s.PresetTime = 5; });
    AddInstrument(3, Model::QuissaMcs, 2, [](hal::SlotSettings &s) { s.PresetSweeps = 1000; });
    WriteControllerInf({});
    StartForms();
    for (int slot : {1, 2, 3})
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    Settle();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    Sim.AdvanceClock(10);
    for (auto &[slot, i] : Inst)
        Sim.ClearLog(i);
    frmMain->SumSlotStates();
    Settle();
    EXPECT_EQ(frmMain->StoredStateSum(), 2); // 1 and 3 acquire, 2 is done
    for (int slot : {1, 2, 3}) {
        const auto log = Log(slot);
        ASSERT_EQ(log.size(), 2u) << slot;
        EXPECT_EQ(log[0].rfind("$R", 0), 0u) << slot;
        EXPECT_EQ(log[1].rfind("$I", 0), 0u) << slot;
    }
    // An instrument that stops answering keeps its last state in the sum.
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, -1});
    Sim.AdvanceClock(200);
    frmMain->SumSlotStates();
    Settle();
    EXPECT_EQ(ComData->Slots[1].Running, 1);
    EXPECT_EQ(ComData->Slots[2].Running, 0);
    EXPECT_EQ(frmMain->StoredStateSum(), 2);
    Sim.ClearFaults(Inst[1]);
    frmMain->SumSlotStates();
    Settle();
    EXPECT_EQ(frmMain->StoredStateSum(), 1); // 1 and 2 done; the MCS instrument sweeps on
    // The MCS instrument's channels 0 and 1 are its own counts after the sums.
    for (int i = 0; i < 16; ++i)
        Tick();
    const auto memory = Sim.Counts(Inst[3]);
    EXPECT_EQ(ComData->Spectra[3][0], memory[0]);
    EXPECT_EQ(ComData->Spectra[3][1], memory[1]);
    EXPECT_GT(memory[0] + memory[1], 0);
}

TEST_F(JobconRun, ReadFillsSlot17AndSlot0AndTheNextClearReachesOnlyTheConnected)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"ACQUIRE", "3"}, {"WAIT", "-1"}, {"WRITE", "X.DAT"}, {"READ", "X.DAT.#02"}, {"CLEAR", ""},
                      {"READ", "missing.DAT"}, {"END", ""}});
    ComData->Slots[0].ColorIndex[0] = 7;
    Start();
    std::size_t clears = 0;
    RunToEnd(2);
    for (int slot : {1, 2})
        clears += std::size_t(CountPrefix(Log(slot), "$C"));
    EXPECT_EQ(clears, 2u);
    const hal::SlotSettings &work = ComData->Slots[17];
    EXPECT_EQ(work.LinkActive, '0');
    EXPECT_EQ(work.LinkFlags[1], '0');
    EXPECT_EQ(work.Running, 0);
    // The file's live time: the preset the acquisition stopped at (the instrument itself has been
    // cleared since, and polling may already have read its zero).
    EXPECT_EQ(work.LiveTime, 3);
    EXPECT_EQ(work.ColorIndex[0], 7);
    const QByteArray file = ReadAll(Dir.filePath(QStringLiteral("X.DAT.#02")));
    ASSERT_EQ(file.size(), 1024 + 4 * 1024);
    for (int c = 0; c < 1024; ++c) {
        int32_t v = 0;
        std::memcpy(&v, file.constData() + 1024 + 4 * c, 4);
        ASSERT_EQ(ComData->Spectra[0][std::size_t(c)], v) << c;
    }
    // A connected-slot list after the READ still names only the instruments.
    int linked = 0;
    for (int slot = 1; slot <= LastSlot; ++slot)
        linked += ComData->Slots[std::size_t(slot)].LinkActive != '0';
    EXPECT_EQ(linked, 2);
}

TEST_F(JobconRun, JobFilesOfBothFormsLoadAndOtherSizesAreRefusedWithTheirSize)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"CLEAR", ""}, {"END", ""}});
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("CLEAR"));
    // The legacy form: 100 records of a code and 32 parameter bytes.
    QByteArray legacy(3400, '\0');
    legacy[0] = 15;
    legacy.replace(2, 4, "0,01");
    legacy[34] = 4;
    legacy.replace(36, 7, "D$$.DAT");
    const QString legacyPath = Dir.filePath(QStringLiteral("old.job"));
    {
        QFile f(legacyPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(legacy);
    }
    Prompter.PushInput(legacyPath);
    frmJobcon->Load1->trigger();
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("INBIT"));
    EXPECT_EQ(frmJobcon->Grid.At(1).Param, QStringLiteral("0,01"));
    EXPECT_EQ(frmJobcon->Grid.At(2).Command, QStringLiteral("WRITE"));
    EXPECT_EQ(frmJobcon->Grid.At(3).Command, QStringLiteral("END"));
    // One byte more: refused, naming the size; table and grid unchanged.
    {
        QFile f(legacyPath);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x", 1);
    }
    const QByteArray before = hal::EncodeJobTable(ComData->JobTable);
    const std::size_t asked = Prompter.Asked.size();
    Prompter.PushInput(legacyPath);
    frmJobcon->Load1->trigger();
    ASSERT_EQ(Prompter.Asked.size(), asked + 2);
    EXPECT_TRUE(Prompter.Asked.back().Text.contains(QStringLiteral("3401"))) << Prompter.Asked.back().Text.toStdString();
    EXPECT_EQ(hal::EncodeJobTable(ComData->JobTable), before);
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("INBIT"));
    // Saved: the 25,800-byte image with ".job", which the monitor's reader takes as it is.
    Prompter.PushButton(win::BtnOk); // "Is setting replaced?"
    Prompter.PushInput(Dir.filePath(QStringLiteral("saved.txt")));
    frmJobcon->Save1->trigger();
    const QByteArray saved = ReadAll(Dir.filePath(QStringLiteral("saved.job")));
    ASSERT_EQ(saved.size(), 25800);
    hal::JobTable monitor{};
    ASSERT_EQ(hal::LoadJobFile(Dir.filePath(QStringLiteral("saved.job")), monitor), 0);
    EXPECT_EQ(hal::EncodeJobTable(monitor), saved);
    // Saved again as "saved.txt": the question names saved.job, the file written; No keeps it.
    Prompter.Asked.clear();
    Prompter.PushButton(win::BtnOk);
    Prompter.PushInput(Dir.filePath(QStringLiteral("saved.txt")));
    Prompter.PushButton(win::BtnNo);
    frmJobcon->Save1->trigger();
    ASSERT_EQ(Prompter.Asked.size(), 4u);
    EXPECT_EQ(Prompter.Asked[2].Text, hal::ReplaceQuestion(Dir.filePath(QStringLiteral("saved.job"))));
    EXPECT_EQ(ReadAll(Dir.filePath(QStringLiteral("saved.job"))), saved);
    // A folder that refuses it: the file is named with why.
    const QString ro = Dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(ro));
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Prompter.PushButton(win::BtnOk);
    Prompter.PushInput(ro + QStringLiteral("/saved"));
    Prompter.PushButton(win::BtnOk);
    {
        PlainUserAccess plain;
        frmJobcon->Save1->trigger();
    }
    EXPECT_EQ(Prompter.Asked.back().Text,
              QStringLiteral("The job file could not be written:\n") + ro + QStringLiteral(":\n    saved.job: Permission denied"));
    EXPECT_TRUE(QDir(ro).isEmpty());
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(JobconRun, APresetTheInstrumentsCannotHoldIsRefusedAndAStaleRowAfterEndChangesNothing)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"CLEAR", ""}, {"ACQUIRE", "70000"}, {"END", ""}});
    Start();
    EXPECT_FALSE(frmJobcon->Running());
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_TRUE(Prompter.Asked.back().Text.startsWith(QStringLiteral("Row 2 (ACQUIRE)")))
        << Prompter.Asked.back().Text.toStdString();
    EXPECT_EQ(ComData->Slots[1].PresetTime, 1000);

    // A row left after END by an earlier job is not the job's.
    ComData->JobTable = Job({{"HCOPY", ""}, {"END", ""}, {"ACQUIRE", "7"}});
    frmJobcon->TableToGrid();
    frmJobcon->Grid.GridState = 0;
    Start();
    EXPECT_EQ(ComData->Slots[1].PresetTime, 1000);
    RunToEnd();
    EXPECT_EQ(frmJobcon->StatusBar1->currentMessage(), QStringLiteral("HCOPY skipped: no printer in the controller"));
    EXPECT_EQ(ComData->PrintRequest, 0);
}

TEST_F(JobconRun, ALinkFailureDuringWaitReopensTheInstrumentsAndTheWaitGoesOn)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"ACQUIRE", "4"}, {"WAIT", "-1"}, {"STOP", ""}, {"END", ""}});
    frmMain->DataTimer.stop();
    Start();
    bool failed = false;
    RunToEnd(0.5, [&] {
        for (auto &[slot, i] : Inst)
            Sim.ClearLog(i);
        auto transport = std::make_unique<udp::FaultTransport>(std::make_unique<udp::SocketTransport>());
        transport->FailSends(1);
        UDPModule->UDPClient.SetTransport(std::move(transport));
        failed = true;
    });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Connected(1) && Connected(2));
    EXPECT_EQ(CountPrefix(Log(1), "$n1;"), 2); // reopened once
    EXPECT_EQ(ComData->Slots[1].Running, 0);
    EXPECT_GE(ComData->Slots[1].LiveTime, 0);
    EXPECT_EQ(frmJobcon->StatusLbl->text(), QStringLiteral("DONE"));
}

// The state sums of WAIT -1 alone (no polling) find an instrument silent by the rule the status
// panel shows: the job ends, naming it.
TEST_F(JobconRun, AnInstrumentSilentDuringWaitEndsTheJobNamingIt)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"ACQUIRE", "100"}, {"WAIT", "-1"}, {"END", ""}});
    frmMain->DataTimer.stop();
    Start();
    ASSERT_TRUE(WaitFor([] { return frmJobcon->CheckStatTimer.isActive(); }));
    const uint64_t sums = frmMain->StateSums;
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1});
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }, 60000));
    EXPECT_GE(frmMain->StateSums, sums + CommandAttempts);
    EXPECT_TRUE(frmMain->Silent(2));
    EXPECT_FALSE(frmMain->Silent(1));
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text,
              QStringLiteral("MCA#2 (127.0.0.3) is silent (no reply to 5 requests in a row). The job was stopped."));
    EXPECT_TRUE(frmJobcon->StartButton->isEnabled());
}

// A WRITE while the instruments acquire: each file holds the counts of the pass that the row
// waited for with the times read at the start of that pass, though the next pass has already
// read newer ones by the time the row runs.
TEST_F(JobconRun, AWriteWritesTheCountsWithTheTimesOfTheirOwnPass)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"WRITE", "X.DAT"}, {"END", ""}});
    frmMain->DataTimer.stop();
    Settle();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // the acquisition starts
    Settle();
    Sim.AdvanceClock(41);
    frmJobcon->JobconTimer.setInterval(3600000); // the rows run below, one by one
    Start();
    frmJobcon->JobconTimerTimer(); // the WRITE row waits for a pass begun after it
    ASSERT_TRUE(frmJobcon->Running());
    ASSERT_EQ(frmJobcon->StatusLbl->text(), QStringLiteral("SAVE"));
    for (int i = 0; i < 4; ++i) // the 4 blocks of a 1024-channel pass
        Tick();
    const std::vector<int32_t> memory = Sim.Counts(Inst[1]);
    const int32_t live = ComData->Spectra[1][0], real = ComData->Spectra[1][1];
    Sim.AdvanceClock(38);
    Tick(); // the next pass's first block and status
    ASSERT_GT(ComData->Slots[1].LiveTime, live);
    frmJobcon->JobconTimerTimer();
    EXPECT_EQ(frmJobcon->StatusLbl->text(), QStringLiteral("SAVE"));
    WaitForWrites();
    const hal::SpcReadResult r =
        hal::ReadSpcFile(Dir.filePath(QStringLiteral("X.DAT.#01")), ComData->Slots[1], hal::SettingsSignature);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
    EXPECT_EQ(r.Settings.LiveTime, live);
    EXPECT_EQ(r.Settings.RealTime, real);
    EXPECT_EQ(r.Counts[0], live);
    EXPECT_EQ(r.Counts[1], real);
    EXPECT_TRUE(std::equal(r.Counts.begin() + 2, r.Counts.begin() + 1024, memory.begin() + 2));
    frmJobcon->JobconTimerTimer(); // END
    EXPECT_FALSE(frmJobcon->Running());
}

// A WRITE's files go through the file writer thread: the row after it starts only once they are
// written (a READ of one reads it), and they hold the bytes the synchronous writer writes from
// the same copies.
TEST_F(JobconRun, AWritesNextRowWaitsForItsFilesWhichHoldWhatTheSynchronousWriterWrites)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"WRITE", "X.DAT"}, {"READ", "X.DAT.#02"}, {"END", ""}});
    auto gate = std::make_shared<WriteGate>();
    ComData->FileWriter().WriteOne = [gate](const hal::FileWrite &f) {
        gate->Pass();
        return hal::WriteFileNow(f);
    };
    Start();
    ASSERT_TRUE(WaitFor([gate] { return gate->Arrived.load(); }));
    // Ten step ticks, driven here: the READ row must not start while the files are held.
    for (int tick = 0; tick < 10; ++tick) {
        QCoreApplication::processEvents();
        frmJobcon->JobconTimerTimer();
    }
    EXPECT_TRUE(frmJobcon->Running());
    EXPECT_EQ(frmJobcon->Engine().StepIndex, 1); // the READ row waits for the files
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("X.DAT.#01"))));
    EXPECT_EQ(hal::GetText(ComData->Slots[17].IpAddress), "0.0.0.0"); // its default: nothing read yet
    gate->Open();
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }));
    EXPECT_EQ(hal::GetText(ComData->Slots[17].IpAddress), "127.0.0.3"); // the READ read slot 2's file
    EXPECT_TRUE(std::none_of(Prompter.Asked.begin(), Prompter.Asked.end(),
                             [](const auto &q) { return q.Kind == QStringLiteral("message"); }));
    // The instruments do not acquire and their clock stands: the slots hold what the row copied.
    const QString ref = Dir.filePath(QStringLiteral("ref"));
    ASSERT_TRUE(QDir().mkpath(ref));
    for (int slot : {1, 2}) {
        const QString name = QStringLiteral("X.DAT.#%1").arg(slot, 2, 10, QLatin1Char('0'));
        const TSlotFileCopy copy = CopySlotForFile(*ComData, slot, false);
        ASSERT_TRUE(hal::WriteSpcFile(hal::JoinPath(ref, name), copy.Record, copy.Counts.data()));
        EXPECT_EQ(ReadAll(Dir.filePath(name)), ReadAll(hal::JoinPath(ref, name))) << slot;
        EXPECT_EQ(ReadAll(Dir.filePath(name)).size(), 1024 + 4 * 1024) << slot;
    }
}

// A WRITE into a read-only folder names its files under the folder once they have failed, told
// from the event loop (not inside the writer's outcome); the job goes on to the next row once the
// message was read.
TEST_F(JobconRun, AWriteIntoAReadOnlyFolderNamesItsFilesAndTheJobGoesOn)
{
    CompletionWatch watch;
    bool nextRowRanMeanwhile = false;
    watch.WhileOpen = [this, &nextRowRanMeanwhile] {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(10);
        nextRowRanMeanwhile = QFileInfo::exists(Dir.filePath(QStringLiteral("D2.DAT.#01")));
    };
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"WRITE", "ro/D.DAT"}, {"WRITE", "D2.DAT"}, {"END", ""}});
    // The writer thread checks permissions as a user's process would, also when the test runs as root.
    ComData->FileWriter().WriteOne = [](const hal::FileWrite &f) {
        PlainUserAccess plain;
        return hal::WriteFileNow(f);
    };
    const QString ro = Dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(ro)); // the job's Start makes the WRITE folders; this one exists
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Start();
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }));
    QStringList said;
    for (const auto &q : watch.Asked)
        if (q.Kind == QStringLiteral("message"))
            said << q.Text;
    EXPECT_EQ(said, QStringList{QStringLiteral("The job could not write these spectrum files:\n") + ro +
                                QStringLiteral(":\n    D.DAT.#01: Permission denied\n    D.DAT.#02: Permission denied")});
    EXPECT_EQ(watch.OpenedInsideCompletion, 0);
    EXPECT_FALSE(nextRowRanMeanwhile);
    EXPECT_TRUE(QDir(ro).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("D2.DAT.#01"))));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("D2.DAT.#02"))));
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The exit question stops the polling while it is open; a job waiting at WRITE meanwhile counts
// no silence, blames no instrument and writes every file once the question is answered.
TEST_F(JobconRun, AnExitQuestionLeftOpenAtAWriteBlamesNoInstrument)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    Open({1, 2}, {{"WRITE", "X.DAT"}, {"END", ""}});
    int64_t now = 0;
    frmJobcon->Clock = [&] { return now; };
    frmMain->DataTimer.stop();
    Settle();
    Start();
    ASSERT_TRUE(WaitFor([] { return frmJobcon->StatusLbl->text() == QStringLiteral("SAVE"); }));
    // The question stays on the screen for 35 s while the job's timers run.
    struct TQuestionLeftOpen : win::ScriptedPrompter {
        std::function<void()> WhileOpen;
        win::MsgButton MessageBox(win::MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override
        {
            if (title == QStringLiteral("終了処理") && WhileOpen)
                WhileOpen();
            return ScriptedPrompter::MessageBox(icon, title, text, buttons);
        }
    } prompter;
    bool polledWhileOpen = false;
    prompter.WhileOpen = [&] {
        const uint64_t steps = frmMain->PollSteps;
        for (int i = 0; i < 70; ++i) {
            now += 500;
            QTest::qWait(10);
        }
        polledWhileOpen = frmMain->PollSteps != steps;
    };
    prompter.PushButton(win::BtnCancel);
    frmMain->DataTimer.start();
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    ASSERT_EQ(prompter.Asked.size(), 1u);
    EXPECT_FALSE(polledWhileOpen);
    EXPECT_TRUE(frmMain->DataTimer.isActive());
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }));
    EXPECT_EQ(prompter.Asked.size(), 1u) << prompter.Asked.back().Text.toStdString();
    for (int slot : {1, 2})
        EXPECT_EQ(QFileInfo(Dir.filePath(QStringLiteral("X.DAT.#%1").arg(slot, 2, 10, QLatin1Char('0')))).size(),
                  1024 + 4 * 1024)
            << slot;
}

// One instrument silent at a WRITE: the row waits on it no longer; the others' new spectra are
// written and the silent one is named, with no file of it; then the job ends. An instrument that
// answers every turn but whose blocks always come short is waited on for so many of its replies,
// then named the same way.
TEST_F(JobconRun, AWriteWritesTheOthersAndNamesOneSilentOrCompletingNoPass)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quorra);
    Open({1, 2, 3}, {{"LOOP", "2"}, {"WRITE", "D$$.DAT"}, {"NEXT", ""}, {"END", ""}});
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1});
    std::map<int, int> passes; // passes completed since the WRITE row began
    bool atWrite = false;
    QObject::connect(frmMain, &TfrmMain::PassApplied, frmMain, [&](int slot) {
        if (atWrite)
            ++passes[slot];
    });
    Start();
    ASSERT_TRUE(WaitFor(
        [&] {
            atWrite = atWrite || frmJobcon->StatusLbl->text() == QStringLiteral("SAVE");
            return !frmJobcon->Running();
        },
        60000));
    EXPECT_GE(passes[1], 1);
    EXPECT_GE(passes[3], 1);
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("D*")}, QDir::Files),
              (QStringList{QStringLiteral("D0101.DAT.#01"), QStringLiteral("D0101.DAT.#03")}));
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text,
              QStringLiteral("MCA#2 (127.0.0.3) is silent: its spectrum was not written.\n\nThe job was stopped."));
    EXPECT_TRUE(frmJobcon->StartButton->isEnabled());
    EXPECT_TRUE(frmMain->SaveFiles1->isEnabled());

    // It answers again, but every block it sends is cut short.
    Sim.ClearFaults(Inst[2]);
    Sim.InjectFault(Inst[2], mcasim::FaultOption("--short", "100:100"));
    Prompter.Asked.clear();
    Start();
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }, 120000));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("D0101.DAT.#03"))));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("D0101.DAT.#02"))));
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text,
              QStringLiteral("MCA#2 (127.0.0.3) sent no whole spectrum in 26 replies: its spectrum was not "
                             "written.\n\nThe job was stopped."));
    EXPECT_GT(Sim.FaultsApplied(Inst[2], mcasim::FaultKind::Short), 0);
}

// Clicks (or double-clicks) CodeList's item `row` with the mouse.
void ClickListItem(int row, bool twice = false)
{
    QListWidget *list = frmJobcon->CodeList;
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(JobconRun, TheWindowShowsTheControllersListGridAndTimers)
{
    Open({}, {{"END", ""}});
    EXPECT_EQ(frmJobcon->windowTitle(), QStringLiteral("Jobcon"));
    QStringList items;
    for (int i = 0; i < frmJobcon->CodeList->count(); ++i)
        items << frmJobcon->CodeList->item(i)->text();
    EXPECT_EQ(items.join(QLatin1Char('|')),
              QStringLiteral("ACQUIRE|STOP|WAIT|WRITE|READ|PROGRAM|LOOP|CLEAR|NEXT|HCOPY|PRINTROI|WAKEUP|LOOP2|NEXT2|"
                             "MEM,RLT Clr|MEM no Clr|R,LT no Clr|MEM,RLT no"));
    QTableWidget *grid = frmJobcon->CntrlGrid;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("No."));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("     Item"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("  1"));
    EXPECT_EQ(grid->item(99, 0)->text(), QStringLiteral("100"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("END"));
    EXPECT_EQ(frmJobcon->JobconTimer.interval(), 20); // set by the fixture; the window's is 500
    EXPECT_EQ(ControllerJobPolicy().StepMs, 500);
    EXPECT_EQ(frmJobcon->WaitTimer.interval(), 1000);
    EXPECT_EQ(frmJobcon->CheckStatTimer.interval(), 100);
    EXPECT_EQ(frmJobcon->File1->actions().size(), 4);
    EXPECT_EQ(frmJobcon->End1->text(), QStringLiteral("&Close"));
    EXPECT_EQ(frmJobcon->OpenFileDialog1->text(), QStringLiteral("&Open File Dialog..."));
    // Hints by list item; the clear modes have none.
    ClickListItem(0);
    EXPECT_EQ(frmJobcon->StatusBar1->currentMessage(),
              QStringLiteral("-1:set inf. preset, other:use input data(MAX:2147483647)"));
    ClickListItem(16);
    EXPECT_TRUE(frmJobcon->StatusBar1->currentMessage().isEmpty());
    // Nothing connected: Start refuses.
    Start();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text, QStringLiteral("OffLine !!"));
    EXPECT_EQ(Prompter.Asked.back().Buttons, unsigned(win::BtnYes));
    EXPECT_FALSE(frmJobcon->Running());
}

TEST_F(JobconRun, EditsCompileTheClearModesAndWriteNamesFromThePathChooser)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"END", ""}});
    // END in row 1: nothing to run.
    Start();
    EXPECT_EQ(Prompter.Asked.back().Text, QStringLiteral("The task is not set."));
    // A double-click inserts the item; "R,LT no Clr" is code 20.
    frmJobcon->CntrlGrid->setCurrentCell(0, 2);
    ClickListItem(16, true);
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("R,LT no Clr"));
    EXPECT_EQ(frmJobcon->Grid.At(2).Command, QStringLiteral("END"));
    // With the path chooser on, a WRITE takes the chosen name cut before the name's first '.'.
    frmJobcon->Setup1->popup(frmJobcon->mapToGlobal(QPoint(0, 0)));
    frmJobcon->OpenFileDialog1->trigger();
    frmJobcon->Setup1->close();
    EXPECT_EQ(ComData->Slots[std::size_t(ComData->CurSlot)].JobPathDialog, '1');
    frmJobcon->CntrlGrid->setCurrentCell(1, 2);
    ClickListItem(3);
    Prompter.PushInput(QStringLiteral("/data/run.d/D$$.DAT"));
    QTest::mouseClick(frmJobcon->InsertButton, Qt::LeftButton);
    EXPECT_EQ(Prompter.Asked.back().Title, QStringLiteral("Save file PATH"));
    EXPECT_EQ(frmJobcon->Grid.At(2).Command, QStringLiteral("WRITE"));
    EXPECT_EQ(frmJobcon->Grid.At(2).Param, QStringLiteral("/data/run.d/D$$"));
    // Start asks before replacing the table; Cancel starts nothing.
    Prompter.PushButton(win::BtnCancel);
    Start();
    EXPECT_EQ(Prompter.Asked.back().Text, QStringLiteral("Is setting replaced?"));
    EXPECT_EQ(Prompter.Asked.back().Title, QStringLiteral("Setting of JOBCON task."));
    EXPECT_FALSE(frmJobcon->Running());
    ASSERT_TRUE(frmJobcon->GridToTable(false));
    EXPECT_EQ(ComData->JobTable[0].Code, 20);
    EXPECT_EQ(ComData->JobTable[1].Code, 4);
    EXPECT_EQ(ComData->JobTable[2].Code, 0);
    // A full grid takes no more.
    for (int r = 1; r <= hal::JobGrid::Rows; ++r)
        frmJobcon->Grid.At(r).Command = QStringLiteral("CLEAR");
    frmJobcon->ShowGrid();
    ClickListItem(7);
    Prompter.PushButton(win::BtnYes);
    QTest::mouseClick(frmJobcon->InsertButton, Qt::LeftButton);
    EXPECT_EQ(Prompter.Asked.back().Text, QStringLiteral("The task is full."));
}

TEST_F(JobconRun, AFifoAsTheAutoSaveOrAsAJobFileIsRefusedWithoutFreezingTheWindow)
{
    WriteControllerInf({});
    StartForms();
    const QString fifo = Dir.filePath(QStringLiteral("halmulti.TMP"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    Prompter.PushButton(win::BtnOk);
    EXPECT_TRUE(testsupport::ReturnsUnaided(fifo, [] { frmMain->Jobcon1->trigger(); })) << "Jobcon waited in open()";
    ASSERT_TRUE(frmJobcon->isVisible());
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("The error was caused by the JOBCON data reading."));
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("END"));

    const QString job = Dir.filePath(QStringLiteral("pipe.job"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(job).constData(), 0644), 0);
    Prompter.PushInput(job);
    Prompter.PushButton(win::BtnOk);
    EXPECT_TRUE(testsupport::ReturnsUnaided(job, [] { frmJobcon->Load1->trigger(); })) << "Load waited in open()";
    ASSERT_EQ(Prompter.Asked.size(), 3u);
    EXPECT_EQ(Prompter.Asked[2].Text, QStringLiteral("The error was caused by the JOBCON data writing."));
}

// A job row's parameter cell (rows from 1), typed into as a user does.
QStringList TypeIntoCell(QTableWidget *grid, int row, const QString &text)
{
    return testsupport::TypeIntoCell(grid, row - 1, 2, text);
}

TEST_F(JobconRun, ReturnInAGridCellCommitsTheTextAndMovesDownWithoutAWarning)
{
    Open({}, {{"WAIT", "5"}, {"WAIT", "6"}, {"END", ""}});
    frmJobcon->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmJobcon));
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        const QStringList warnings = TypeIntoCell(frmJobcon->CntrlGrid, row, QStringLiteral("%1").arg(row * 10));
        EXPECT_TRUE(warnings.filter(QStringLiteral("closeEditor")).isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(frmJobcon->Grid.At(row).Param, QStringLiteral("%1").arg(row * 10));
        EXPECT_EQ(frmJobcon->CurrentRow(), row + 1);
    }
    ASSERT_TRUE(frmJobcon->GridToTable(false));
    EXPECT_STREQ(ComData->JobTable[0].Param, "10");
    EXPECT_STREQ(ComData->JobTable[1].Param, "20");
}

TEST_F(JobconRun, TheWritePathChooserTakesANewNameAndReadAndProgramKeepTheOpenDialog)
{
    Open({}, {{"END", ""}});
    ComData->Slots[std::size_t(ComData->CurSlot)].JobPathDialog = '1';
    // The real file dialog: a name typed for a file that does not exist yet is taken.
    win::InstallPrompter(nullptr);
    bool answered = false;
    QTimer driver;
    driver.setInterval(50);
    int waited = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog && !answered) {
            answered = true;
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(name, nullptr);
            if (name) {
                // The user goes to the data folder and types a name that is not there yet.
                dialog->setDirectory(Dir.path());
                name->setFocus();
                QTest::keyClicks(name, QStringLiteral("newrun.DAT"));
                QTest::keyClick(name, Qt::Key_Return);
            }
        }
    });
    // Whatever stays open after 3 s (an open dialog's "file not found" box, shown from inside the
    // driver's key press) is closed by a timer of its own.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (++waited > 60)
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
    });
    driver.start();
    closer.start();
    frmJobcon->CntrlGrid->setCurrentCell(0, 2);
    ClickListItem(3); // WRITE
    QTest::mouseClick(frmJobcon->InsertButton, Qt::LeftButton);
    driver.stop();
    closer.stop();
    win::InstallPrompter(&Prompter);
    EXPECT_TRUE(answered);
    EXPECT_EQ(frmJobcon->Grid.At(1).Command, QStringLiteral("WRITE"));
    EXPECT_EQ(frmJobcon->Grid.At(1).Param, Dir.filePath(QStringLiteral("newrun")));

    // READ and PROGRAM name files that exist: they keep the open dialog.
    for (int item : {4, 5}) {
        const std::size_t asked = Prompter.Asked.size();
        frmJobcon->CntrlGrid->setCurrentCell(0, 2);
        ClickListItem(item);
        QTest::mouseClick(frmJobcon->InsertButton, Qt::LeftButton);
        ASSERT_EQ(Prompter.Asked.size(), asked + 1);
        EXPECT_EQ(Prompter.Asked.back().Kind, QStringLiteral("open"));
    }
}

TEST_F(JobconRun, AMonitorJobWithInputRowsRunsAgainstTheStandInBoard)
{
    QTemporaryDir board;
    qputenv("WEXBRIN_DIR", board.path().toLocal8Bit());
    {
        QFile f(board.filePath(QStringLiteral("board0.state")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("input 0001\noutput 0000\npulse 0000 0\n");
    }
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"OUTBIT", "0,0003,0"}, {"INBIT", "0,0001"}, {"RESETBIT", "0,0001"}, {"END", ""}});
    EXPECT_EQ(frmJobcon->Grid.At(2).Command, QStringLiteral("INBIT"));
    Start();
    RunToEnd();
    const QByteArray state = ReadAll(board.filePath(QStringLiteral("board0.state")));
    EXPECT_TRUE(state.contains("output 0002")) << state.toStdString();
    qunsetenv("WEXBRIN_DIR");
}

} // namespace

namespace {

int RepliesAsked(const win::ScriptedPrompter &prompter)
{
    return int(std::count_if(prompter.Asked.begin(), prompter.Asked.end(),
                             [](const auto &q) { return q.Text == QStringLiteral("Is setting replaced?"); }));
}

} // namespace

// The job shown when the window opens is run without a question, however Start is pressed (the
// Alt of its mnemonic and a move in the grid are no edits); a parameter typed into the grid is,
// and Start then asks before it replaces the job.
TEST_F(JobconRun, StartAsksAboutReplacingTheJobOnlyAfterAnEdit)
{
    AddInstrument(1, Model::Quorra);
    Open({1}, {{"WAIT", "100"}, {"END", ""}});
    frmJobcon->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmJobcon));
    frmJobcon->CntrlGrid->setFocus();
    QTest::keyClick(frmJobcon->CntrlGrid, Qt::Key_Down);
    QTest::keyClick(frmJobcon->CntrlGrid, Qt::Key_Up);
    QTest::keyClick(frmJobcon->CntrlGrid, Qt::Key_T, Qt::AltModifier); // Star&t
    ASSERT_TRUE(WaitFor([] { return frmJobcon->Running(); }));
    EXPECT_EQ(RepliesAsked(Prompter), 0);
    QTest::mouseClick(frmJobcon->StopButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running() && frmJobcon->CntrlGrid->isEnabled(); }));

    // A new parameter typed into the WAIT row.
    QTableWidget *grid = frmJobcon->CntrlGrid;
    grid->setFocus();
    grid->setCurrentCell(0, 2);
    QTest::keyClicks(grid, QStringLiteral("7"));
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return frmJobcon->Grid.At(1).Param == QStringLiteral("7"); }));
    Prompter.PushButton(win::BtnOk);
    QTest::mouseClick(frmJobcon->StartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return frmJobcon->Running(); }));
    EXPECT_EQ(RepliesAsked(Prompter), 1);
    EXPECT_STREQ(ComData->JobTable[0].Param, "7");
    QTest::mouseClick(frmJobcon->StopButton, Qt::LeftButton);
}
