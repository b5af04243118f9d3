// BatchSaveTest.cpp - the File menu's batch save, driven tick by tick with scripted answers: the
// steps of "Save Files" and "Quick Save Files", the files against images built here from the
// simulated instruments' memory at a frozen clock, the base-name rules, the marker STOPREAD.TMP,
// saves that fail, and the files written on the file writer thread while the window goes on.
#include "ControlFixture.h"

#include "FileSizeLimit.h"
#include "Options.h"
#include "PathUtil.h"
#include "PlainUserAccess.h"
#include "SetCommentUnit.h"
#include "SlotFile.h"
#include "SpcFile.h"
#include "StatusUnit.h"
#include "TextFile.h"
#include "WriteGate.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <atomic>
#include <memory>
#include <mutex>

using namespace halmulti;

namespace {

using Model = mcasim::Model;

class BatchSave : public ControlFixture {
protected:
    QString Marker() const { return Dir.filePath(QStringLiteral("STOPREAD.TMP")); }
    bool MarkerWritable() const { return QFileInfo(Marker()).permissions() & QFile::WriteOwner; }

    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Slots marked connected and acquiring, with a pass read whole, without instruments: the save
    // sends nothing to any of them.
    void MarkConnected(std::initializer_list<int> which, int mode = 1)
    {
        for (int slot : which) {
            const auto k = std::size_t(slot);
            hal::SlotSettings &s = ComData->Slots[k];
            s.LinkActive = '1';
            s.Mode = int16_t(mode);
            s.PhaChannels = 1024;
            s.McsChannels = 512;
            s.LiveTime = 10 * slot;
            s.RealTime = 11 * slot;
            s.Running = 1;
            ComData->SpectraStatus[k] = {true, 1, s.LiveTime, s.RealTime};
            frmMain->CompletedPassBegun[k] = frmMain->MemoryChangedAt[k] + 1;
        }
    }

    // Runs a save whose last step may wait for the instruments, a polling tick between its steps
    // while it waits; the files may still be being written.
    void SaveWhilePolling(QAction *item = nullptr)
    {
        if (item)
            item->trigger();
        for (int i = 0; i < 400 && frmMain->Timer2.isActive(); ++i) {
            const int step = frmMain->SaveStep;
            frmMain->Timer2Timer();
            if (step == 12 && frmMain->Timer2.isActive())
                Tick();
        }
        ASSERT_FALSE(frmMain->Timer2.isActive());
    }

    // A scripted answer for the comment and path grid: OK (after `edit`) or CANCEL.
    void PushGrid(bool ok, const std::function<void(TfrmSetComment &)> &edit = {})
    {
        win::ScriptedPrompter::Answer a;
        a.Fill = [ok, edit](QDialog &dialog) {
            auto &grid = dynamic_cast<TfrmSetComment &>(dialog);
            if (edit)
                edit(grid);
            QTest::mouseClick(ok ? grid.Button1 : grid.Button2, Qt::LeftButton);
        };
        Prompter.Push(a);
    }

    // Ticks until Timer2 stops; the steps performed. The files may still be being written.
    std::vector<int> TickSave(QAction *item)
    {
        item->trigger();
        std::vector<int> steps;
        for (int guard = 0; guard < 20 && frmMain->Timer2.isActive(); ++guard) {
            steps.push_back(frmMain->SaveStep);
            frmMain->Timer2Timer();
        }
        EXPECT_FALSE(frmMain->Timer2.isActive());
        return steps;
    }
    // The same, then waits for the files.
    std::vector<int> RunSave(QAction *item)
    {
        const std::vector<int> steps = TickSave(item);
        WaitForWrites();
        return steps;
    }

    // Instruments on the simulator, connected, started and each read whole once; the test ticks
    // the polling.
    void StartAcquiring(std::initializer_list<int> which)
    {
        for (int slot : which)
            AddInstrument(slot, Model::Quorra);
        WriteControllerInf({});
        StartForms();
        for (int slot : which)
            DoubleClickLamp(slot);
        frmMain->DataTimer.stop();
        Settle();
        QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
        Settle();
        Sim.AdvanceClock(20);
        for (std::size_t i = 0; i < 4 * which.size(); ++i)
            Tick();
    }

    // As StartAcquiring, then stopped.
    void StartAndStop(std::initializer_list<int> which)
    {
        StartAcquiring(which);
        QTest::mouseClick(frmMain->Button2, Qt::LeftButton); // Stop
        Settle();
    }

    // Quick Save chosen with the keys and the name `name` given; the save's steps up to its
    // writing are taken here (its timer held).
    void QuickSaveUpToTheWrite(const QString &name)
    {
        Prompter.PushInput(name);
        ChooseFromMenu(frmMain->File1, 'f', 'q');
        ASSERT_TRUE(frmMain->Timer2.isActive());
        frmMain->Timer2.setInterval(3600000);
        while (frmMain->SaveStep <= 10)
            frmMain->Timer2Timer();
        ASSERT_EQ(frmMain->SaveStep, 11);
    }

    // Takes the save's last steps: it waits (the instruments' passes after the stop are not in).
    void SaveWaits()
    {
        frmMain->Timer2Timer();
        frmMain->Timer2Timer();
        ASSERT_TRUE(frmMain->Timer2.isActive());
        ASSERT_EQ(frmMain->SaveStep, 12);
    }

    // Ticks the polling until instrument `slot` has a pass read whole since its stop.
    void ReadWholeSinceTheStop(int slot)
    {
        const auto k = std::size_t(slot);
        for (int i = 0; i < 64 && frmMain->CompletedPassBegun[k] <= frmMain->MemoryChangedAt[k]; ++i)
            Tick();
        ASSERT_GT(frmMain->CompletedPassBegun[k], frmMain->MemoryChangedAt[k]);
    }

    QString SaveFile(const QString &base, int slot) const
    {
        return Dir.filePath(base + QStringLiteral(".#%1").arg(slot, 2, 10, QLatin1Char('0')));
    }

    QStringList SavedFiles() const { return QDir(Dir.path()).entryList({QStringLiteral("*.#*")}, QDir::Files); }

    QStringList Asked(const QString &kind) const
    {
        QStringList out;
        for (const auto &q : Prompter.Asked)
            if (q.Kind == kind)
                out << q.Title + QStringLiteral(": ") + q.Text;
        return out;
    }
};

TEST_F(BatchSave, SaveFilesWritesEveryConnectedInstrumentAsItsMemoryHoldsIt)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(4, Model::Quorra, 2);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(4);
    frmMain->DataTimer.stop();
    ASSERT_TRUE(Connected(1) && Connected(4));
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 2 * 4 + 1; ++i) // a whole pass of 1024 channels for each
        Tick();
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("four")));

    const QString folder4 = Dir.filePath(QStringLiteral("four"));
    PushGrid(true, [](TfrmSetComment &g) { g.StringGrid1->item(0, 1)->setText(QStringLiteral("first run")); });
    PushGrid(true, [&](TfrmSetComment &g) {
        EXPECT_EQ(g.windowTitle(), "Setup Save File Path");
        g.StringGrid1->item(3, 1)->setText(folder4);
    });
    Prompter.PushInput(QStringLiteral("SPECTRUM_ABCDEFGH"));
    bool writableDuring = false;
    frmMain->SaveFiles1->trigger();
    std::vector<int> steps;
    while (frmMain->Timer2.isActive()) {
        steps.push_back(frmMain->SaveStep);
        frmMain->Timer2Timer();
        if (frmMain->SaveStep == 2)
            writableDuring = MarkerWritable();
    }
    WaitForWrites();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(writableDuring);
    EXPECT_FALSE(MarkerWritable());
    EXPECT_STREQ(ComData->ConnRecords[1].FileComment, "first run");
    EXPECT_STREQ(ComData->ConnRecords[0].FileName, "SPECTRUM_ABCDEF");
    const auto input = Prompter.Asked.back();
    EXPECT_EQ(input.Kind, "input");
    EXPECT_EQ(input.Title, "Input Box");
    EXPECT_EQ(input.Text, QStringLiteral("保存データファイル名［1～15 char.］"));
    EXPECT_EQ(input.Value, "SAMPLE");

    // Each file: the record as held, then the instrument's memory with the times in channels 0
    // and 1 (a PHA live and real time, an MCS progress and real time).
    for (int slot : {1, 4}) {
        const QString path = hal::JoinPath(slot == 4 ? folder4 : Dir.path(),
                                           QStringLiteral("SPECTRUM_ABCDEF.#%1").arg(slot, 2, 10, QLatin1Char('0')));
        const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
        std::vector<int32_t> counts = Sim.Counts(Inst[slot]);
        counts.resize(hal::MaxChannels);
        counts[0] = s.LiveTime;
        counts[1] = s.RealTime;
        const std::vector<uint8_t> image = hal::EncodeSpcFile(s, counts.data());
        const QByteArray file = Bytes(path);
        EXPECT_EQ(file.size(), 5120) << slot;
        EXPECT_EQ(file, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()))) << slot;
        EXPECT_GT(s.LiveTime, 0) << slot; // live time, or the MCS progress
        // The display keeps the counts as measured (a PHA memory holds the live time there).
        EXPECT_EQ(ComData->Spectra[std::size_t(slot)][0], slot == 1 ? s.LiveTime : Sim.Counts(Inst[slot])[0]);
    }
    EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{});
}

// A save soon after a Start: an instrument whose first pass of the run is not read yet is named
// and has no file (its spectrum would be empty, or the last run's, under this run's times); the
// others are written with their first pass.
TEST_F(BatchSave, AnInstrumentNotReadSinceItsStartIsNamedAndNotWritten)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    ASSERT_TRUE(Connected(1) && Connected(2));
    // A pass of each before the run: the memory as it stood.
    for (int i = 0; i < 2 * 4; ++i)
        Tick();
    ASSERT_TRUE(ComData->SpectraStatus[2].Valid);
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(28);
    // Turns 1, 2, 1, 2, ...: seven of them complete a pass of instrument 1 only.
    for (int i = 0; i < 7; ++i)
        Tick();
    ASSERT_EQ(ComData->Slots[2].Running, 1);
    ASSERT_LE(frmMain->CompletedPassBegun[2], frmMain->MemoryChangedAt[2]);
    const std::vector<int32_t> memory1 = Sim.Counts(Inst[1]);
    Prompter.PushInput(QStringLiteral("EARLY"));
    Prompter.PushButton(win::BtnOk);
    SaveWhilePolling(frmMain->QuickSaveFiles1);
    WaitForWrites();
    ASSERT_TRUE(WaitFor([] { return !frmMain->NoticesPending(); }));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("EARLY.#02"))));
    const hal::SpcReadResult r = hal::ReadSpcFile(Dir.filePath(QStringLiteral("EARLY.#01")), ComData->Slots[1],
                                                  hal::SettingsSignature);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
    EXPECT_EQ(r.Settings.Running, 1);
    EXPECT_EQ(r.Counts[0], r.Settings.LiveTime);
    EXPECT_TRUE(std::equal(r.Counts.begin() + 2, r.Counts.begin() + 1024, memory1.begin() + 2));
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{QStringLiteral("Save Files: This instrument's file was not written:\n"
                                         "MCA#2 (127.0.0.3): no spectrum read yet since it was last started, stopped or cleared")});
    EXPECT_FALSE(MarkerWritable());
}

// A save soon after a Stop, on a network that loses, repeats, cuts, holds back and delays replies
// now and then: it waits until a pass begun after the stop has been read whole for each instrument
// (the progress in the status bar), and each file holds the instrument's final memory and times,
// block for block.
TEST_F(BatchSave, ASaveAfterAStopHoldsTheFinalCountsOnALossyNetwork)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    for (int slot : {1, 2, 3})
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    std::vector<mcasim::Fault> faults;
    for (const auto &[option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--lost", "4"}, {"--duplicate", "4"}, {"--short", "3:4"}, {"--held", "4"}, {"--late", "60:1:4"}})
        faults.push_back(mcasim::FaultOption(option, value));
    for (int slot : {1, 2, 3}) {
        ASSERT_TRUE(Connected(slot));
        for (const mcasim::Fault &f : mcasim::SharedFaults(faults))
            Sim.InjectFault(Inst[slot], f);
    }
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 3 * 6; ++i)
        Tick();
    Sim.AdvanceClock(15); // counts the polling has not read
    Tick();
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton); // Stop
    Settle();
    std::map<int, std::vector<int32_t>> final;
    for (int slot : {1, 2, 3}) {
        ASSERT_EQ(ComData->Slots[std::size_t(slot)].Running, 0);
        final[slot] = Sim.Counts(Inst[slot]);
    }
    Sim.AdvanceClock(40); // stopped: nothing changes

    Prompter.PushInput(QStringLiteral("FINAL"));
    frmMain->QuickSaveFiles1->trigger();
    while (frmMain->SaveStep < 12)
        frmMain->Timer2Timer();
    frmMain->Timer2Timer();
    EXPECT_TRUE(frmMain->Timer2.isActive()); // waits for the passes after the stop
    // The narrow window shows what fits; its tip the whole.
    EXPECT_EQ(frmMain->StatusBar1->toolTip(), QStringLiteral(" Save Files: waiting for the counts of MCA#1,2,3"));
    const QString shown = frmMain->StatusBar1->currentMessage();
    EXPECT_TRUE(shown.contains(QStringLiteral("waiting"))) << shown.toStdString();
    EXPECT_LE(frmMain->StatusBar1->fontMetrics().horizontalAdvance(shown), frmMain->StatusBar1->width() - 18)
        << shown.toStdString();
    SaveWhilePolling();
    WaitForWrites();
    EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{});
    // The status bar's save texts end with the save.
    EXPECT_FALSE(frmMain->StatusBar1->currentMessage().contains(QStringLiteral("Save")))
        << frmMain->StatusBar1->currentMessage().toStdString();
    // Faults of every kind did reach the polling.
    for (const mcasim::FaultKind kind : {mcasim::FaultKind::Silence, mcasim::FaultKind::Duplicate, mcasim::FaultKind::Short,
                                         mcasim::FaultKind::LateReply, mcasim::FaultKind::Delay}) {
        int applied = 0;
        for (int slot : {1, 2, 3})
            applied += Sim.FaultsApplied(Inst[slot], kind);
        EXPECT_GT(applied, 0) << int(kind);
    }
    for (int slot : {1, 2, 3}) {
        SCOPED_TRACE(slot);
        const hal::SlotSettings &now = ComData->Slots[std::size_t(slot)];
        const hal::SpcReadResult r = hal::ReadSpcFile(
            Dir.filePath(QStringLiteral("FINAL.#%1").arg(slot, 2, 10, QLatin1Char('0'))), now, hal::SettingsSignature);
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
        EXPECT_EQ(r.Settings.Running, 0);
        EXPECT_EQ(r.Settings.LiveTime, now.LiveTime);
        EXPECT_EQ(r.Settings.RealTime, now.RealTime);
        // The instrument's final times (a Start that missed it at first came to it later).
        EXPECT_EQ(r.Settings.RealTime, int32_t(Sim.State(Inst[slot]).RealTime));
        EXPECT_EQ(r.Settings.LiveTime, int32_t(Sim.State(Inst[slot]).LiveTime));
        EXPECT_EQ(r.Counts[0], r.Settings.LiveTime);
        for (int block = 0; block < 4; ++block)
            EXPECT_TRUE(std::equal(r.Counts.begin() + std::max(2, 256 * block), r.Counts.begin() + 256 * (block + 1),
                                   final[slot].begin() + std::max(2, 256 * block)))
                << "block " << block;
    }
}

// Instruments known silent (the status bar said so, the status panel shows "Silent") are named
// at once: the save does not wait on them, writes no file of them and writes the others.
TEST_F(BatchSave, SilentInstrumentsAreNamedAtOnceAndTheOthersWritten)
{
    StartAcquiring({1, 2, 3});
    for (int slot : {2, 3})
        Sim.InjectFault(Inst[slot], {mcasim::FaultKind::Silence, -1});
    QStringList shown;
    const QMetaObject::Connection seen = QObject::connect(frmMain->StatusBar1, &QStatusBar::messageChanged, frmMain,
                                                          [&shown](const QString &text) { shown << text; });
    for (int i = 0; i < 3 * CommandAttempts; ++i)
        Tick();
    QObject::disconnect(seen);
    EXPECT_TRUE(shown.contains(QStringLiteral(" MCA#2: no reply")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" MCA#3: no reply")));
    frmMain->DispStatusPanel1->trigger();
    frmMain->FirstTick = 0;
    frmMain->Timer1Timer(); // the panel's refresh
    EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 0, 2 + 1), QStringLiteral("Silent"));

    Prompter.PushInput(QStringLiteral("R"));
    Prompter.PushButton(win::BtnOk);
    EXPECT_EQ(TickSave(frmMain->QuickSaveFiles1), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12})); // no wait
    WaitForWrites();
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("R.#*")}, QDir::Files), QStringList{"R.#01"});
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{QStringLiteral("Save Files: These instruments' files were not written:\n"
                                         "MCA#2 (127.0.0.3): silent (no reply to 5 requests in a row)\n"
                                         "MCA#3 (127.0.0.4): silent (no reply to 5 requests in a row)")});
    EXPECT_FALSE(MarkerWritable());
}

TEST_F(BatchSave, TheTypedNameGivesTheBaseNameAndTheKindOfFiles)
{
    StartForms();
    struct Case { const char *Typed, *Base; bool Text; };
    for (const Case c : {Case{"RUN1.asc", "RUN1", true}, Case{"SPECTRUM_ABCDEFGH", "SPECTRUM_ABCDEF", false},
                         Case{"A.B.C", "A", false}, Case{"B.ASC", "B", false}}) {
        QTemporaryDir out;
        MarkConnected({1, 4}, 2);
        for (int slot : {1, 4})
            hal::SetText(ComData->ConnRecords[std::size_t(slot)].SavePath, out.path().toStdString());
        Prompter.PushInput(QString::fromLatin1(c.Typed));
        EXPECT_EQ(RunSave(frmMain->QuickSaveFiles1), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12})) << c.Typed;
        EXPECT_STREQ(ComData->ConnRecords[0].FileName, c.Base);
        EXPECT_EQ(frmMain->SaveBinary, c.Text ? 0 : 1) << c.Typed;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
                  (QStringList{QString::fromLatin1(c.Base) + ".#01", QString::fromLatin1(c.Base) + ".#04"}));
        const QByteArray file = Bytes(hal::JoinPath(out.path(), QString::fromLatin1(c.Base) + ".#04"));
        if (c.Text) {
            // The MCS slot's text ends at its memory size.
            EXPECT_TRUE(file.contains("MCA Data File," + QByteArray(c.Base) + ".#04\r\n"));
            EXPECT_TRUE(file.contains("Spectrum Data,Start ch,0,End ch,511\r\n"));
            EXPECT_TRUE(file.endsWith(" 511,     515\r\n")) << file.right(40).toStdString();
        } else {
            EXPECT_EQ(file.size(), 1024 + 4 * 512);
        }
    }
}

TEST_F(BatchSave, AnEmptyOrFolderNameIsAskedAgainAndACancelEndsTheSave)
{
    StartForms();
    MarkConnected({2});
    for (const char *bad : {"", ".asc", "a/b"})
        Prompter.PushInput(QString::fromLatin1(bad)), Prompter.PushButton(win::BtnOk);
    Prompter.PushInput(QStringLiteral("GOOD"));
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_EQ(Asked(QStringLiteral("input")).size(), 4);
    EXPECT_EQ(Asked(QStringLiteral("message")).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("GOOD.#02"))));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral(".#02"))));

    // Cancelled at the question: nothing written, the marker read-only again.
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_FALSE(MarkerWritable());
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.#*")}, QDir::Files), QStringList{"GOOD.#02"});
}

TEST_F(BatchSave, NothingConnectedOrACancelledGridEndsTheSave)
{
    StartForms();
    ASSERT_TRUE(QFile::remove(Marker()));
    EXPECT_EQ(RunSave(frmMain->QuickSaveFiles1), std::vector<int>{5});
    ASSERT_FALSE(Prompter.Asked.empty());
    const auto box = Prompter.Asked.back();
    EXPECT_EQ(box.Text, "All OffLine !!");
    EXPECT_EQ(box.Icon, win::MsgIcon::Question);
    EXPECT_EQ(box.Buttons, unsigned(win::BtnYes));
    EXPECT_FALSE(QFileInfo::exists(Marker()));

    // The comment grid accepted, the path grid cancelled: the marker ends read-only.
    MarkConnected({3});
    PushGrid(true);
    PushGrid(false);
    EXPECT_EQ(RunSave(frmMain->SaveFiles1), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(QFileInfo::exists(Marker()));
    EXPECT_FALSE(MarkerWritable());
    EXPECT_EQ(Asked(QStringLiteral("input")), QStringList{});

}

TEST_F(BatchSave, FilesThatCannotBeWrittenAreNamedAndTheOthersWritten)
{
    StartForms();
    MarkConnected({1, 2, 4});
    hal::SetText(ComData->ConnRecords[2].SavePath, Dir.filePath(QStringLiteral("missing")).toStdString());
    Prompter.PushInput(QStringLiteral("R"));
    Prompter.PushButton(win::BtnOk);
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("R.#01"))));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("R.#04"))));
    const QStringList messages = Asked(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    // The folder on a line of its own, the file under it.
    EXPECT_TRUE(messages[0].contains(Dir.filePath(QStringLiteral("missing")) +
                                     QStringLiteral(":\n    R.#02: No such file or directory")))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("#01")));

    // A full disk: the earlier files stay as they were, and both are reported.
    const QByteArray before1 = Bytes(Dir.filePath(QStringLiteral("R.#01")));
    ComData->Slots[2].LinkActive = '0';
    ComData->Spectra[1].fill(7);
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("R"));
    Prompter.PushButton(win::BtnYes); // replace the earlier files
    Prompter.PushButton(win::BtnOk);
    {
        FileSizeLimit full(1024);
        RunSave(frmMain->QuickSaveFiles1);
    }
    EXPECT_EQ(Bytes(Dir.filePath(QStringLiteral("R.#01"))), before1);
    const QStringList full = Asked(QStringLiteral("message"));
    ASSERT_EQ(full.size(), 2);
    EXPECT_TRUE(full[1].contains(QStringLiteral("    R.#01: File too large\n    R.#04: File too large")))
        << full[1].toStdString();
    EXPECT_FALSE(MarkerWritable());

    // A read-only folder: its file is named under it, the other written. The writer thread
    // checks permissions as a user's process would, also when the test runs as root.
    const QString ro = Dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(ro));
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    hal::SetText(ComData->ConnRecords[4].SavePath, ro.toStdString());
    ComData->FileWriter().WriteOne = [](const hal::FileWrite &f) {
        PlainUserAccess plain;
        return hal::WriteFileNow(f);
    };
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("S"));
    Prompter.PushButton(win::BtnOk);
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{QStringLiteral("Save Files: These files could not be written:\n") + ro +
                          QStringLiteral(":\n    S.#04: Permission denied")});
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("S.#01"))));
    EXPECT_TRUE(QDir(ro).isEmpty());
    EXPECT_FALSE(MarkerWritable());
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The files go through the file writer thread: the save's last step hands them over and returns;
// the marker stays writable and any message waits until they are written; a second save meanwhile
// queues its files behind the first's. The files hold the bytes the synchronous writers write from
// the same copies.
TEST_F(BatchSave, TheFilesAreWrittenOffTheWindowAndTheSaveEndsOnceTheyAre)
{
    StartForms();
    MarkConnected({1, 2});
    MarkConnected({4}, 2);
    auto gate = std::make_shared<WriteGate>();
    auto order = std::make_shared<std::pair<std::mutex, QStringList>>();
    ComData->FileWriter().WriteOne = [gate, order](const hal::FileWrite &f) {
        gate->Pass();
        {
            std::lock_guard<std::mutex> lock(order->first);
            order->second << QFileInfo(f.Path).fileName();
        }
        return hal::WriteFileNow(f);
    };
    Prompter.PushInput(QStringLiteral("HOLD"));
    TickSave(frmMain->QuickSaveFiles1);
    ASSERT_TRUE(WaitFor([gate] { return gate->Arrived.load(); }));
    QTest::qWait(50);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("HOLD.#01"))));
    EXPECT_TRUE(MarkerWritable());
    EXPECT_EQ(ComData->FileWriter().Pending(), 3);

    // A second save while the first's files are held: text files this time.
    Prompter.PushInput(QStringLiteral("NEXT.asc"));
    TickSave(frmMain->QuickSaveFiles1);
    EXPECT_EQ(ComData->FileWriter().Pending(), 6);
    EXPECT_TRUE(MarkerWritable());
    EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{});
    gate->Open();
    WaitForWrites();
    EXPECT_EQ(order->second, (QStringList{"HOLD.#01", "HOLD.#02", "HOLD.#04", "NEXT.#01", "NEXT.#02", "NEXT.#04"}));
    EXPECT_FALSE(MarkerWritable());
    EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{});

    // The same bytes as the synchronous writers make of the same copies, written into a folder of
    // their own under the same names (the text's name line), with the text's own report time.
    const QString ref = Dir.filePath(QStringLiteral("ref"));
    ASSERT_TRUE(QDir().mkpath(ref));
    for (int slot : {1, 2, 4}) {
        SCOPED_TRACE(slot);
        const QString number = QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
        const TSlotFileCopy binary = CopySlotForFile(*ComData, slot, true);
        const QString hold = QStringLiteral("HOLD.#") + number;
        ASSERT_TRUE(hal::WriteSpcFile(hal::JoinPath(ref, hold), binary.Record, binary.Counts.data()));
        EXPECT_EQ(Bytes(Dir.filePath(hold)), Bytes(hal::JoinPath(ref, hold)));
        EXPECT_EQ(Bytes(Dir.filePath(hold)).size(), 1024 + 4 * (slot == 4 ? 512 : 1024));

        const QString next = QStringLiteral("NEXT.#") + number;
        const QByteArray text = Bytes(Dir.filePath(next));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Report,(\\d+)/(\\d+)/(\\d+),(\\d+):(\\d+):(\\d+)"))
                                              .match(QString::fromLatin1(text));
        ASSERT_TRUE(m.hasMatch()) << text.left(300).toStdString();
        hal::DateTimeParts when;
        int16_t *parts[] = {&when.Year, &when.Month, &when.Day, &when.Hour, &when.Minute, &when.Second};
        for (int i = 0; i < 6; ++i)
            *parts[i] = int16_t(m.captured(i + 1).toInt());
        const TSlotFileCopy shown = CopySlotForFile(*ComData, slot, false);
        hal::TextFileOptions o;
        o.End = hal::MemoryChannels(shown.Record);
        ASSERT_TRUE(hal::WriteTextSpectrum(hal::JoinPath(ref, next), shown.Record, shown.Counts.data(), o, when,
                                           hal::TextDeadTime(shown.Record)));
        EXPECT_EQ(text, Bytes(hal::JoinPath(ref, next)));
    }
}

// Closing the program writes the saved files still queued; a save whose write hangs past the bound
// is named, its files and those behind them, and the program ends all the same.
TEST_F(BatchSave, TheCloseWritesTheQueuedFilesAndNamesOneThatHangs)
{
    StartForms();
    MarkConnected({1, 2});
    auto gate = std::make_shared<WriteGate>(); // outlives the writer: the hung thread still holds it
    auto ended = std::make_shared<std::atomic<bool>>(false); // the hung write has returned
    hal::TFileWriter &writer = ComData->FileWriter();
    writer.CloseBoundMs = 300;
    writer.WriteOne = [gate, ended](const hal::FileWrite &f) {
        const bool hangs = f.Path.endsWith(QLatin1String("B.#02"));
        if (hangs)
            gate->Pass();
        const hal::FileWriteOutcome o = hal::WriteFileNow(f);
        if (hangs)
            *ended = true;
        return o;
    };
    for (const char *name : {"A", "B", "C"}) {
        Prompter.PushInput(QString::fromLatin1(name));
        TickSave(frmMain->QuickSaveFiles1);
    }
    Prompter.PushButton(win::BtnOk); // the exit question
    frmMain->close();
    for (const char *name : {"A.#01", "A.#02", "B.#01"})
        EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QString::fromLatin1(name)))) << name;
    ASSERT_FALSE(Prompter.Asked.empty());
    const auto said = Prompter.Asked.back();
    EXPECT_EQ(said.Title, QStringLiteral("Ending Processing"));
    EXPECT_EQ(said.Icon, win::MsgIcon::Critical);
    EXPECT_TRUE(said.Text.endsWith(hal::FilesByFolderText({Dir.filePath(QStringLiteral("B.#01")),
                                                           Dir.filePath(QStringLiteral("B.#02")),
                                                           Dir.filePath(QStringLiteral("C.#01")),
                                                           Dir.filePath(QStringLiteral("C.#02"))})))
        << said.Text.toStdString();
    gate->Open();
    EXPECT_TRUE(WaitFor([ended] { return ended->load(); }));
}

// A save while the instruments acquire: each file is of one moment, the counts of the last
// completed pass with the times read at the start of that pass in its header and channels 0 and 1,
// though the next pass has already read newer times.
TEST_F(BatchSave, ASaveWhileAcquiringWritesTheCountsWithTheTimesOfTheirOwnPass)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(4, Model::Quorra, 2);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(4);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(41);
    for (int i = 0; i < 2 * 4; ++i) // a whole pass of 1024 channels of each
        Tick();
    ASSERT_TRUE(ComData->SpectraStatus[1].Valid && ComData->SpectraStatus[4].Valid);
    std::map<int, std::vector<int32_t>> memory;
    for (int slot : {1, 4})
        memory[slot] = Sim.Counts(Inst[slot]);
    const int32_t live1 = ComData->Spectra[1][0], real1 = ComData->Spectra[1][1];
    const int32_t progress4 = ComData->SpectraStatus[4].Live;
    // The next pass has begun: its status is the newer one.
    Sim.AdvanceClock(38);
    Tick();
    Tick();
    ASSERT_GT(ComData->Slots[1].LiveTime, live1);
    ASSERT_GT(ComData->Slots[4].LiveTime, progress4);

    for (const char *typed : {"RUN1", "RUN2.asc"}) {
        SCOPED_TRACE(typed);
        Prompter.PushInput(QString::fromLatin1(typed));
        RunSave(frmMain->QuickSaveFiles1);
        EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{});
    }
    for (int slot : {1, 4}) {
        SCOPED_TRACE(slot);
        const hal::SlotSettings &now = ComData->Slots[std::size_t(slot)];
        const hal::SpcReadResult r =
            hal::ReadSpcFile(Dir.filePath(QStringLiteral("RUN1.#%1").arg(slot, 2, 10, QLatin1Char('0'))), now,
                             hal::SettingsSignature);
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
        const int32_t live = slot == 1 ? live1 : progress4;
        EXPECT_EQ(r.Settings.LiveTime, live);
        EXPECT_EQ(r.Counts[0], live);
        EXPECT_EQ(r.Settings.RealTime, slot == 1 ? real1 : now.RealTime);
        EXPECT_EQ(r.Counts[1], r.Settings.RealTime);
        EXPECT_EQ(r.Settings.Running, 1);
        EXPECT_TRUE(std::equal(r.Counts.begin() + 2, r.Counts.begin() + 1024, memory[slot].begin() + 2));
        // The text file's times are the same pass's.
        const hal::TextReadResult t = hal::ReadTextSpectrum(
            Dir.filePath(QStringLiteral("RUN2.#%1").arg(slot, 2, 10, QLatin1Char('0'))), now);
        ASSERT_EQ(t.Status, hal::TextReadStatus::Ok);
        EXPECT_EQ(t.Settings.LiveTime, live);
        EXPECT_EQ(t.Settings.RealTime, r.Settings.RealTime);
    }
}

// A save under the name of an earlier one asks once, naming the files it would replace: No goes
// back to the name question, Yes replaces them. Files that this save would not write do not count.
TEST_F(BatchSave, ASaveOverFilesOfAnEarlierOneAsksOnceNamingThem)
{
    StartForms();
    MarkConnected({1, 2, 4});
    const QString other = Dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    hal::SetText(ComData->ConnRecords[4].SavePath, other.toStdString());
    Prompter.PushInput(QStringLiteral("RUN1"));
    RunSave(frmMain->QuickSaveFiles1);
    ASSERT_EQ(Asked(QStringLiteral("message")), QStringList{});
    const QByteArray first = Bytes(Dir.filePath(QStringLiteral("RUN1.#01")));
    ASSERT_FALSE(first.isEmpty());

    ComData->Spectra[1].fill(5);
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("RUN1.asc"));
    Prompter.PushButton(win::BtnNo);
    Prompter.PushInput(QStringLiteral("RUN2"));
    RunSave(frmMain->QuickSaveFiles1);
    ASSERT_EQ(Prompter.Asked.size(), 3u);
    const auto &q = Prompter.Asked[1];
    EXPECT_EQ(q.Kind, "message");
    EXPECT_EQ(q.Title, "Save Files");
    EXPECT_EQ(q.Buttons, unsigned(win::BtnYes | win::BtnNo));
    EXPECT_EQ(q.Text, QStringLiteral("These files exist already:\n") + Dir.path() +
                          QStringLiteral(":\n    RUN1.#01   RUN1.#02\n") + other +
                          QStringLiteral(":\n    RUN1.#04\n\nReplace them?"));
    EXPECT_EQ(Prompter.Asked[2].Value, QStringLiteral("RUN1.asc")); // asked again with the answer
    EXPECT_EQ(Bytes(Dir.filePath(QStringLiteral("RUN1.#01"))), first);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("RUN2.#02"))));
    EXPECT_TRUE(QFileInfo::exists(hal::JoinPath(other, QStringLiteral("RUN2.#04"))));

    // Yes replaces.
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("RUN1"));
    Prompter.PushButton(win::BtnYes);
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_EQ(Asked(QStringLiteral("message")).size(), 1);
    EXPECT_NE(Bytes(Dir.filePath(QStringLiteral("RUN1.#01"))), first);

    // Only instrument 2 connected: RUN1.#01 and RUN1.#04 are not this save's files; one file.
    ComData->Slots[1].LinkActive = ComData->Slots[4].LinkActive = '0';
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("RUN1"));
    Prompter.PushButton(win::BtnYes);
    RunSave(frmMain->QuickSaveFiles1);
    ASSERT_EQ(Asked(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(Prompter.Asked[1].Text, QStringLiteral("This file exists already:\n") + Dir.path() +
                                          QStringLiteral(":\n    RUN1.#02\n\nReplace it?"));

    // A symbolic link that points nowhere stands at a name: the save would replace it, so it asks.
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("nowhere")), Dir.filePath(QStringLiteral("RUN9.#02"))));
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("RUN9"));
    Prompter.PushButton(win::BtnNo);
    Prompter.PushInput(QStringLiteral("RUN8"));
    RunSave(frmMain->QuickSaveFiles1);
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{QStringLiteral("Save Files: This file exists already:\n") + Dir.path() +
                          QStringLiteral(":\n    RUN9.#02\n\nReplace it?")});
    EXPECT_TRUE(QFileInfo(Dir.filePath(QStringLiteral("RUN9.#02"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("RUN8.#02"))));
}

// One save at a time: a save item chosen while a save runs leaves it as it is and says so; while
// it waits for final counts the user may let it wait on. The first save's files are all written.
TEST_F(BatchSave, ASaveItemChosenWhileASaveRunsLeavesItAndSaysSo)
{
    StartAndStop({1, 2});
    QuickSaveUpToTheWrite(QStringLiteral("W1"));
    Prompter.PushButton(win::BtnOk);
    ChooseFromMenu(frmMain->File1, 'f', 'q'); // between the name and the writing
    EXPECT_EQ(frmMain->SaveStep, 11);
    SaveWaits();
    Prompter.PushButton(win::BtnNo); // waits on
    ChooseFromMenu(frmMain->File1, 'f', 's');
    EXPECT_TRUE(frmMain->Timer2.isActive());
    SaveWhilePolling();
    WaitForWrites();
    EXPECT_EQ(SavedFiles(), (QStringList{"W1.#01", "W1.#02"}));
    EXPECT_EQ(Asked(QStringLiteral("input")).size(), 1);
    EXPECT_EQ(Asked(QStringLiteral("message")),
              (QStringList{QStringLiteral("Save Files: A save is under way. Choose the item again once its files are "
                                          "written."),
                           QStringLiteral("Save Files: The save \"W1\" is waiting for the counts of MCA#1,2. Choose the "
                                          "item again once its files are written.\n\nStop waiting now? The files "
                                          "ready are written; these are not:\n") +
                               hal::FilesByFolderText({SaveFile("W1", 1), SaveFile("W1", 2)})}));
    EXPECT_FALSE(MarkerWritable());
}

// An instrument that answers every turn but whose blocks always come short completes no pass: the
// user may stop the save's wait (the files ready are written, the others named), and a save left
// waiting names it after a bounded number of its replies and writes the others.
TEST_F(BatchSave, AWaitForAnInstrumentThatCompletesNoPassEnds)
{
    StartAndStop({1, 2});
    Sim.InjectFault(Inst[2], mcasim::FaultOption("--short", "100:100"));
    QuickSaveUpToTheWrite(QStringLiteral("C"));
    SaveWaits();
    ReadWholeSinceTheStop(1);
    ASSERT_TRUE(frmMain->Timer2.isActive());
    Prompter.PushButton(win::BtnYes); // stop waiting
    ChooseFromMenu(frmMain->File1, 'f', 'q');
    EXPECT_FALSE(frmMain->Timer2.isActive());
    WaitForWrites();
    EXPECT_EQ(SavedFiles(), QStringList{"C.#01"});
    const QStringList said = Asked(QStringLiteral("message"));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("these are not:\n") + hal::FilesByFolderText({SaveFile("C", 2)})))
        << said[0].toStdString();
    EXPECT_EQ(said[1], QStringLiteral("Save Files: This instrument's file was not written:\n"
                                      "MCA#2 (127.0.0.3): the save stopped waiting for its counts"));
    EXPECT_FALSE(MarkerWritable());

    // Left to wait, it waits for so many of the instrument's replies and no longer.
    Prompter.Asked.clear();
    Prompter.PushInput(QStringLiteral("D"));
    Prompter.PushButton(win::BtnOk);
    SaveWhilePolling(frmMain->QuickSaveFiles1);
    WaitForWrites();
    EXPECT_EQ(SavedFiles(), (QStringList{"C.#01", "D.#01"}));
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{QStringLiteral("Save Files: This instrument's file was not written:\n"
                                         "MCA#2 (127.0.0.3): no whole spectrum in 26 replies")});
    EXPECT_FALSE(frmMain->Silent(2)); // it did answer
    EXPECT_FALSE(MarkerWritable());
    EXPECT_GT(Sim.FaultsApplied(Inst[2], mcasim::FaultKind::Short), 0);
}

// The exit while a save waits names the files the end would leave unwritten: Cancel lets the save
// wait on and write them; OK ends the program with the files that are ready written.
TEST_F(BatchSave, TheExitWhileASaveWaitsNamesTheFilesItLeavesUnwritten)
{
    StartAndStop({1, 2});
    const QString question = QStringLiteral("終了処理: A save is still waiting for the counts of its instruments. If the "
                                            "program ends now, these files are not written:\n");
    const QString ending = QStringLiteral("\n\nCancel: the save goes on waiting.\n\nプログラムを終了しますか?");
    QuickSaveUpToTheWrite(QStringLiteral("X"));
    SaveWaits();
    Prompter.PushButton(win::BtnCancel);
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(frmMain->Timer2.isActive());
    EXPECT_EQ(Asked(QStringLiteral("message")),
              QStringList{question + hal::FilesByFolderText({SaveFile("X", 1), SaveFile("X", 2)}) + ending});
    SaveWhilePolling();
    WaitForWrites();
    EXPECT_EQ(SavedFiles(), (QStringList{"X.#01", "X.#02"}));

    // Instrument 2 completes no pass: OK ends the program with instrument 1's file written.
    Sim.InjectFault(Inst[2], mcasim::FaultOption("--short", "100:100"));
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton); // Stop again: final counts wanted anew
    Settle();
    Prompter.Asked.clear();
    QuickSaveUpToTheWrite(QStringLiteral("Y"));
    SaveWaits();
    ReadWholeSinceTheStop(1);
    Prompter.PushButton(win::BtnOk);
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_EQ(Asked(QStringLiteral("message")), QStringList{question + hal::FilesByFolderText({SaveFile("Y", 2)}) + ending});
    EXPECT_EQ(SavedFiles(), (QStringList{"X.#01", "X.#02", "Y.#01"}));
}

} // namespace
