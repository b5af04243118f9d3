// LossyNetworkTest.cpp - the controller through its real windows on a network that loses, repeats,
// cuts and delays replies: connects and group commands that reach every instrument, an instrument
// a Start missed shown as such and started once it answers again, the progress of a group command
// in the narrow control window, the exit during an open, a job's WRITE after Stop that takes no
// block read before it, and a whole run of sixteen instruments whose Quick Save and job WRITE hold
// each instrument's final memory.
#include "BlockWords.h"
#include "ControlFixture.h"

#include "JobFile.h"
#include "JobconUnit.h"
#include "Options.h"
#include "SpcFile.h"
#include "StatusUnit.h"
#include "WorkMainUnit.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>

using namespace halmulti;

namespace {

using Model = mcasim::Model;

class LossyNetwork : public ControlFixture {
protected:
    // The status bar's texts as they were shown, in order.
    QStringList Shown;

    void RecordStatusBar()
    {
        QObject::connect(frmMain->StatusBar1, &QStatusBar::messageChanged, frmMain,
                         [this](const QString &text) { Shown << text; });
    }

    // How often the instrument of `slot` received the datagram.
    long Received(int slot, const std::string &datagram)
    {
        const std::vector<std::string> log = Log(slot);
        return long(std::count(log.begin(), log.end(), datagram));
    }

    static QString DateCell(int slot) { return TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 1, slot + 1); }

    int StartsReachingAll(const char *percent, int afterMs);

    // The letters of the start commands the instrument received, each run of one letter as one
    // (a command sent again after a lost reply).
    std::string StartWire(int slot)
    {
        std::string wire;
        for (const std::string &d : Log(slot))
            if (d.size() > 1 && std::string_view("DvdMPpG").find(d[1]) != std::string_view::npos &&
                (wire.empty() || wire.back() != d[1]))
                wire += d[1];
        return wire;
    }
};

TEST_F(LossyNetwork, AConnectOutlivesALostDiscriminatorReply)
{
    AddInstrument(1, Model::Quissa);
    WriteControllerInf({});
    StartForms();
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, 1, 0, 0, 'L'});
    DoubleClickLamp(1);
    EXPECT_TRUE(Connected(1));
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(Sim.FaultsApplied(Inst[1], mcasim::FaultKind::Silence), 1);
    const std::vector<std::string> log = Log(1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string &d) { return d.rfind("$L", 0) == 0; }),
              2); // sent again
}

// An instrument stopped for a while right after Start (as by SIGSTOP) is shown not started in the
// status panel and the work window, and is started once the polling hears it again.
TEST_F(LossyNetwork, AnInstrumentAStartMissedIsShownAndStartedWhenItAnswersAgain)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quissa);
    WriteControllerInf({});
    StartForms();
    for (int slot : {1, 2, 3})
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    Settle();
    frmMain->DispStatusPanel1->trigger();
    frmMain->DispMonitor1to81->trigger();
    TfrmWorkMain *work = frmMain->WorkWindow();
    ASSERT_NE(work, nullptr);
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1});
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(Sim.State(Inst[1]).Acquiring);
    EXPECT_FALSE(Sim.State(Inst[2]).Acquiring);
    EXPECT_TRUE(Sim.State(Inst[3]).Acquiring);
    EXPECT_EQ(DateCell(2), QStringLiteral("not started"));
    EXPECT_EQ(work->lblPort[1]->text(), QStringLiteral("not started"));
    EXPECT_EQ(work->lblPort[1]->toolTip(), QStringLiteral("127.0.0.3"));
    EXPECT_NE(DateCell(1), QStringLiteral("not started"));
    EXPECT_EQ(work->lblPort[0]->text(), QStringLiteral("127.0.0.2"));
    // Still silent, its polling turns send it nothing more of the start.
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Received(2, "$G;"), 0);
    // It answers again: the polling hears it and the start goes to it alone.
    Sim.ClearFaults(Inst[2]);
    const auto startsOf1 = Received(1, "$G;");
    ASSERT_TRUE(WaitFor([&] {
        if (!frmMain->LinkBusy())
            frmMain->DataTimerTimer();
        return Sim.State(Inst[2]).Acquiring;
    }));
    Settle();
    EXPECT_EQ(Received(1, "$G;"), startsOf1);
    EXPECT_TRUE(DateCell(2).contains(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d "))));
    EXPECT_EQ(work->lblPort[1]->text(), QStringLiteral("127.0.0.3"));
    // A Stop whose every reply is lost is owed the same way; the next Stop that is answered ends
    // that.
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1, 0, 0, 'S'});
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    EXPECT_EQ(DateCell(2), QStringLiteral("not stopped"));
    EXPECT_EQ(work->lblPort[1]->text(), QStringLiteral("not stopped"));
    Sim.ClearFaults(Inst[2]);
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Sim.State(Inst[2]).Acquiring);
    EXPECT_NE(DateCell(2), QStringLiteral("not stopped"));
}

// A group command says which instrument of how many it is at, in a text the narrow window shows
// whole; so do the connects of the start-up.
TEST_F(LossyNetwork, GroupCommandsAndConnectsShowTheirProgress)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quissa);
    WriteControllerInf({1, 2, 3});
    StartForms();
    RecordStatusBar();
    frmMain->Timer1Timer(); // the first tick reconnects the three
    Settle();
    for (int slot : {1, 2, 3})
        ASSERT_TRUE(Connected(slot));
    frmMain->DataTimer.stop();
    Settle();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    Prompter.PushButton(win::BtnOk);
    QTest::mouseClick(frmMain->Button3, Qt::LeftButton);
    Settle();
    const QFontMetrics fm = frmMain->StatusBar1->fontMetrics();
    for (const QString &text : Shown)
        EXPECT_LE(fm.horizontalAdvance(text), frmMain->StatusBar1->width() - 18) << text.toStdString();
    // Each step of each command names every instrument in turn.
    const auto seen = [this](const QString &pattern) {
        return Shown.filter(QRegularExpression(pattern)).size();
    };
    for (int k = 1; k <= 3; ++k) {
        const QString of = QStringLiteral(" %1/3").arg(k);
        EXPECT_EQ(seen(QStringLiteral("^ Ping") + of), 1) << k;
        EXPECT_EQ(seen(QStringLiteral("^ Start: LLD") + of), 1) << k;
        EXPECT_EQ(seen(QStringLiteral("^ Start: Preset") + of), 1) << k;
        EXPECT_EQ(seen(QStringLiteral("^ Start") + of + QStringLiteral("( |$)")), 1) << k;
        EXPECT_EQ(seen(QStringLiteral("^ Stop") + of), 1) << k;
        EXPECT_EQ(seen(QStringLiteral("^ Clear") + of), 1) << k;
    }
}

// The exit while a connect waits for a silent instrument's first reply to the open: the open sends
// nothing more and the program ends after that one reply time-out.
TEST_F(LossyNetwork, ExitDuringAnOpenEndsItAfterItsFirstCommand)
{
    AddInstrument(1, Model::Quissa);
    WriteControllerInf({}, 1000);
    StartForms();
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, -1});
    QTest::mouseDClick(frmMain->Label[1], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !Log(1).empty(); }));
    Prompter.PushButton(win::BtnOk);
    frmMain->close();
    EXPECT_FALSE(frmMain->isVisible());
    QTest::qWait(100); // datagrams still on their way are logged
    EXPECT_EQ(Log(1), std::vector<std::string>{"$n1;"});
}

hal::JobTable Job(const std::vector<std::pair<const char *, const char *>> &rows)
{
    hal::JobTable t{};
    hal::ClearJobTable(t);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        t[i].Code = hal::JobCodeOf(ComData->JobCommandNames, QByteArray(rows[i].first));
        hal::SetText(t[i].Param, rows[i].second);
    }
    return t;
}

// After Stop a job's WRITE waits for a pass begun after it; a block of that pass whose reply is
// lost is asked again, so the file never holds that block as it was read before the Stop.
TEST_F(LossyNetwork, AWriteAfterStopHoldsNoBlockReadBeforeIt)
{
    AddInstrument(1, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    frmMain->DataTimer.stop();
    Settle();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    Sim.AdvanceClock(20);
    // A whole pass of the growing spectrum; the next request is the first block of a pass.
    int passes = 0;
    QObject::connect(frmMain, &TfrmMain::PassApplied, frmMain, [&passes](int) { ++passes; });
    for (int turn = 0; turn < 64 && passes == 0; ++turn)
        Tick();
    ASSERT_EQ(passes, 1);
    Sim.AdvanceClock(20);
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    const std::vector<int32_t> memory = Sim.Counts(Inst[1]);
    ASSERT_TRUE(hal::SaveJobFile(Dir.filePath(QStringLiteral("halmulti.TMP")), Job({{"WRITE", "W.DAT"}, {"END", ""}})));
    frmMain->Jobcon1->trigger();
    frmJobcon->JobconTimer.setInterval(20);
    QTest::mouseClick(frmJobcon->StartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return frmJobcon->StatusLbl->text() == QStringLiteral("SAVE"); }));
    // The reply to the first block of the pass the WRITE takes is lost.
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, 1, 0, 0, 'R'});
    frmMain->DataTimer.start();
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }, 60000));
    WaitForWrites();
    EXPECT_EQ(Sim.FaultsApplied(Inst[1], mcasim::FaultKind::Silence), 1);
    const hal::SpcReadResult r =
        hal::ReadSpcFile(Dir.filePath(QStringLiteral("W.DAT.#01")), ComData->Slots[1], hal::SettingsSignature);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
    EXPECT_TRUE(testsupport::WordsAre(r.Counts, 2, 4 * 256, [&](int w) { return memory[std::size_t(w)]; }));
}

// Sixteen instruments on one simulator, every reply fault at 2 % (seeded): all connect at the
// first try, a Start reaches all, and after Stop a Quick Save and a job's WRITE hold each
// instrument's final memory, block for block.
TEST_F(LossyNetwork, SixteenInstrumentsOnALossyNetworkConnectStartAndAreWrittenWhole)
{
    constexpr int Timeout = 60;
    for (int slot = 1; slot <= 16; ++slot)
        AddInstrument(slot, Model::Quorra, 1, [](hal::SlotSettings &s) { s.PhaChannels = 512; });
    std::vector<mcasim::Fault> faults;
    for (const auto &[option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--lost", "2"}, {"--duplicate", "2"}, {"--short", "3:2"}, {"--held", "2"}, {"--late", "60:1:2"}})
        faults.push_back(mcasim::FaultOption(option, value));
    for (const mcasim::Fault &f : mcasim::SharedFaults(faults))
        for (int slot = 1; slot <= 16; ++slot)
            Sim.InjectFault(Inst[slot], f);
    std::vector<int> all;
    for (int slot = 1; slot <= 16; ++slot)
        all.push_back(slot);
    WriteControllerInf(all, Timeout);
    StartForms();
    frmMain->Timer1Timer(); // the start-up's reconnects
    Settle();
    for (int slot = 1; slot <= 16; ++slot)
        ASSERT_TRUE(Connected(slot)) << slot;
    EXPECT_TRUE(Prompter.Asked.empty());

    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !frmMain->LinkCommandsPending(); }, 60000));
    for (int slot = 1; slot <= 16; ++slot)
        EXPECT_TRUE(Sim.State(Inst[slot]).Acquiring) << slot;
    Sim.AdvanceClock(30);
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !frmMain->LinkCommandsPending(); }, 60000));
    for (int slot = 1; slot <= 16; ++slot)
        ASSERT_FALSE(Sim.State(Inst[slot]).Acquiring) << slot;
    // Each file holds the instrument's memory as the simulator has it, block for block.
    const auto holdsTheMemory = [this](const QString &base) {
        for (int slot = 1; slot <= 16; ++slot) {
            const hal::SpcReadResult r =
                hal::ReadSpcFile(Dir.filePath(base + QStringLiteral(".#%1").arg(slot, 2, 10, QLatin1Char('0'))),
                                 ComData->Slots[std::size_t(slot)], hal::SettingsSignature);
            ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << slot;
            const std::vector<int32_t> memory = Sim.Counts(Inst[slot]);
            EXPECT_GT(r.Counts[0], 0) << slot; // the live time
            EXPECT_EQ(r.Settings.Running, 0) << slot;
            EXPECT_TRUE(testsupport::WordsAre(r.Counts, 2, 2 * 256, [&](int w) { return memory[std::size_t(w)]; }))
                << base.toStdString() << " instrument " << slot;
        }
    };

    // Quick Save with the keys, while the polling runs on its timer.
    Prompter.PushInput(QStringLiteral("Q"));
    ChooseFromMenu(frmMain->File1, 'f', 'q');
    ASSERT_TRUE(WaitFor([] { return !frmMain->Timer2.isActive(); }, 120000));
    WaitForWrites();
    EXPECT_EQ(Prompter.Asked.size(), 1u) << Prompter.Asked.back().Text.toStdString(); // the name only
    holdsTheMemory(QStringLiteral("Q"));

    ASSERT_TRUE(hal::SaveJobFile(Dir.filePath(QStringLiteral("halmulti.TMP")), Job({{"WRITE", "E.DAT"}, {"END", ""}})));
    frmMain->Jobcon1->trigger();
    ASSERT_TRUE(frmJobcon->isVisible());
    frmJobcon->JobconTimer.setInterval(20);
    QTest::mouseClick(frmJobcon->StartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !frmJobcon->Running(); }, 60000));
    WaitForWrites();
    holdsTheMemory(QStringLiteral("E.DAT"));
    // The network was as lossy as meant: replies of every kind of fault went astray meanwhile.
    for (const mcasim::FaultKind kind : {mcasim::FaultKind::Silence, mcasim::FaultKind::Duplicate, mcasim::FaultKind::Short,
                                         mcasim::FaultKind::LateReply, mcasim::FaultKind::Delay}) {
        int applied = 0;
        for (int slot = 1; slot <= 16; ++slot)
            applied += Sim.FaultsApplied(Inst[slot], kind);
        EXPECT_GT(applied, 0) << int(kind);
    }
}


// Sixteen instruments, every reply fault at `percent` of the replies (seeded), ten Starts in a
// row: how many of the Starts reached all sixteen within `afterMs` of the group
// command's end (0: by its end).
int LossyNetwork::StartsReachingAll(const char *percent, int afterMs)
{
    constexpr int Timeout = 60;
    for (int slot = 1; slot <= 16; ++slot)
        AddInstrument(slot, Model::Quorra);
    std::vector<mcasim::Fault> faults;
    for (const auto &[option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--lost", percent},
             {"--duplicate", percent},
             {"--short", std::string("3:") + percent},
             {"--held", percent},
             {"--late", std::to_string(Timeout) + ":1:" + percent}})
        faults.push_back(mcasim::FaultOption(option, value));
    std::vector<int> all;
    for (int slot = 1; slot <= 16; ++slot)
        all.push_back(slot);
    WriteControllerInf(all, Timeout);
    StartForms();
    frmMain->Timer1Timer(); // the start-up's reconnects, then the polling
    Settle();
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_TRUE(Connected(slot)) << slot;
        for (const mcasim::Fault &f : mcasim::SharedFaults(faults))
            Sim.InjectFault(Inst[slot], f);
    }
    EXPECT_TRUE(frmMain->DataTimer.isActive());
    const auto everyOne = [](const std::function<bool(int)> &holds) {
        for (int slot = 1; slot <= 16; ++slot)
            if (!holds(slot))
                return false;
        return true;
    };
    // Started: the instrument got this run's start and the controller heard it answered (an
    // instrument a Start did not reach is shown "not started" until it is).
    std::map<int, long> starts;
    const auto started = [&](int slot) {
        return Received(slot, "$G;") > starts[slot] && Sim.State(Inst[slot]).Acquiring &&
               frmMain->MissedNote(slot).isEmpty();
    };
    for (int slot = 1; slot <= 16; ++slot)
        Sim.ClearLog(Inst[slot]);
    int reached = 0;
    for (int run = 0; run < 10; ++run) {
        for (int slot = 1; slot <= 16; ++slot)
            starts[slot] = Received(slot, "$G;");
        QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([] { return !frmMain->LinkCommandsPending(); }, 60000));
        if (afterMs == 0 ? everyOne(started) : WaitFor([&] { return everyOne(started); }, afterMs))
            ++reached;
    }
    return reached;
}

// Each command of a Start that goes unanswered is asked again on its own: at 2 % every Start
// reaches all sixteen before it ends.
TEST_F(LossyNetwork, StartsOfSixteenReachAllAtTwoPercent)
{
    EXPECT_EQ(StartsReachingAll("2", 0), 10);
    // No preset chain was sent again from its first command.
    std::string tenStarts;
    for (int run = 0; run < 10; ++run)
        tenStarts += "DvdMPpG";
    for (int slot = 1; slot <= 16; ++slot)
        EXPECT_EQ(StartWire(slot), tenStarts) << slot;
}

// At 5 %, the few a Start missed are started once the polling hears them, within 10 s.
TEST_F(LossyNetwork, StartsOfSixteenReachAllSoonAtFivePercent)
{
    EXPECT_EQ(StartsReachingAll("5", 10000), 10);
}

} // namespace
