// ControlLinkTest.cpp - the control window against simulated instruments: connects from the
// lamps, the polling's round robin and passes, the group buttons, a link failure, exit and
// restart with the remembered instruments, and the messages of failed connects and refused
// presets. The window keeps running its event loop throughout; every link call is made on the
// link thread.
#include "ControlFixture.h"

#include "StatusUnit.h"

#include "udp/UdpTransport.h"
#include "UDPUnit.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <algorithm>
#include <numeric>

using namespace halmulti;

namespace {

using Model = mcasim::Model;

int CountPrefix(const std::vector<std::string> &log, const std::string &prefix)
{
    return int(std::count_if(log.begin(), log.end(), [&](const std::string &d) { return d.rfind(prefix, 0) == 0; }));
}

class ControlLink : public ControlFixture {};

TEST_F(ControlLink, TheRoundRobinVisitsConnectedSlotsAndIdlesOnSlotOne)
{
    AddInstrument(2, Model::Quorra);
    AddInstrument(3, Model::Quorra);
    AddInstrument(5, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(3);
    ASSERT_TRUE(Connected(3));
    frmMain->DataTimer.stop();
    std::vector<int> turns;
    for (int i = 0; i < 4; ++i)
        turns.push_back(Tick());
    EXPECT_EQ(turns, (std::vector<int>{1, 3, 1, 3}));
    // An idle turn sends nothing: slot 3 alone saw block requests, one per turn.
    EXPECT_EQ(CountPrefix(Log(3), "$R"), 2);
    // One lost reply is asked again at the next turn, without a word; an instrument that answers
    // none of five turns in a row has gone quiet: that is said, and the turns go on.
    const QString before = frmMain->StatusBar1->currentMessage();
    Sim.InjectFault(Inst[3], {mcasim::FaultKind::Silence, 1});
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(Tick(), 3);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), before);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(Tick(), 3); // answered
    Sim.InjectFault(Inst[3], {mcasim::FaultKind::Silence, -1});
    for (int turn = 1; turn <= CommandAttempts; ++turn) {
        EXPECT_EQ(Tick(), 1);
        EXPECT_NE(frmMain->StatusBar1->currentMessage(), QStringLiteral(" MCA#3: no reply")) << turn;
        EXPECT_EQ(Tick(), 3);
    }
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" MCA#3: no reply"));
    EXPECT_EQ(Tick(), 1);
    Sim.ClearFaults(Inst[3]);
    // Answering again, the text that it does not is over.
    EXPECT_EQ(Tick(), 3);
    EXPECT_TRUE(frmMain->StatusBar1->currentMessage().isEmpty()) << frmMain->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(Tick(), 1);

    DoubleClickLamp(3); // the last one: the polling stops
    EXPECT_FALSE(Connected(3));
    EXPECT_FALSE(frmMain->DataTimer.isActive());
    DoubleClickLamp(2);
    DoubleClickLamp(5);
    frmMain->DataTimer.stop();
    turns.clear();
    for (int i = 0; i < 6; ++i)
        turns.push_back(Tick());
    EXPECT_EQ(turns, (std::vector<int>{1, 2, 5, 1, 2, 5}));
}

TEST_F(ControlLink, PassesReachTheDisplaySpectraWithTimesAndZeroGain)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quissa, 1, [](hal::SlotSettings &s) { s.Zero = 265; });
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    ASSERT_TRUE(Connected(1) && Connected(2));
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    // Its progress ended with it.
    EXPECT_TRUE(frmMain->StatusBar1->currentMessage().isEmpty()) << frmMain->StatusBar1->currentMessage().toStdString();
    Sim.AdvanceClock(30);
    // Ticks alternate 1, 2: slot 1 completes a pass in its 4th turn, slot 2 (4096 channels read)
    // in its 16th.
    for (int i = 0; i < 2 * 16 + 1; ++i)
        Tick();
    const auto &s1 = ComData->Spectra[1];
    const auto m1 = Sim.Counts(Inst[1]);
    EXPECT_EQ(s1[0], ComData->Slots[1].LiveTime);
    EXPECT_EQ(s1[1], ComData->Slots[1].RealTime);
    EXPECT_GT(s1[0], 0);
    EXPECT_TRUE(std::equal(s1.begin() + 2, s1.begin() + 1024, m1.begin() + 2));
    // Model 2: the 4096 channels shifted by the zero (10 channels) and summed by fours.
    auto raw = Sim.Counts(Inst[2]);
    raw.resize(4096);
    raw[0] = raw[1] = 0;
    for (int k = 0; k < 1024; ++k) {
        int64_t sum = 0;
        for (int c = 4 * k; c < 4 * k + 4; ++c)
            sum += c >= 10 ? raw[std::size_t(c - 10)] : 0;
        ASSERT_EQ(ComData->Spectra[2][std::size_t(k)], sum) << k;
    }
}

TEST_F(ControlLink, ExitRemembersTheConnectedAndTheNextStartReconnectsThem)
{
    for (int slot : {1, 2, 5})
        AddInstrument(slot, Model::Quorra);
    WriteControllerInf({});
    const auto monitorFiles = [this] {
        QByteArray all;
        for (int slot : {1, 2, 5}) {
            QFile f(Dir.filePath(QStringLiteral("HALMON%1.INF").arg(slot, 2, 10, QLatin1Char('0'))));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            all += f.readAll();
        }
        return all;
    };
    const QByteArray monitorBefore = monitorFiles();
    StartForms();
    // No batch save runs: the marker is read-only from the start.
    const QFileInfo marker(Dir.filePath(QStringLiteral("STOPREAD.TMP")));
    EXPECT_TRUE(marker.exists());
    EXPECT_FALSE(marker.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    DoubleClickLamp(2);
    DoubleClickLamp(5);
    // Cancel keeps everything connected and polling.
    Prompter.PushButton(win::BtnCancel);
    frmMain->close();
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(frmMain->DataTimer.isActive());
    EXPECT_TRUE(Connected(2) && Connected(5));
    CloseForms();
    // Closed: nothing more reaches the instruments, and their settings files are untouched.
    std::map<int, std::size_t> logged;
    for (auto &[slot, i] : Inst)
        logged[slot] = Sim.Log(i).size();
    QTest::qWait(400);
    for (auto &[slot, i] : Inst)
        EXPECT_EQ(Sim.Log(i).size(), logged[slot]) << slot;
    EXPECT_EQ(monitorFiles(), monitorBefore);
    EXPECT_FALSE(QFileInfo(Dir.filePath(QStringLiteral("STOPREAD.TMP"))).permissions() & QFile::WriteOwner);
    QFile f(Dir.filePath(QStringLiteral("HALMULTI.INF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 10752);
    for (int k = 0; k < SlotCount; ++k) {
        const char flag = bytes[1024 + 512 * k + 208];
        if (k == 2 || k == 5)
            EXPECT_EQ(flag, '1') << k;
        else
            EXPECT_TRUE(flag == '0' || flag == 0) << k; // never connected: still zero
    }

    // The next start: lamp 1 double-clicked before the first second stays connected, and the
    // first tick connects 2 and 5.
    for (auto &[slot, i] : Inst)
        Sim.ClearLog(i);
    StartForms();
    DoubleClickLamp(1);
    frmMain->Timer1Timer();
    Settle();
    EXPECT_TRUE(Connected(1));
    EXPECT_TRUE(Connected(2));
    EXPECT_TRUE(Connected(5));
    EXPECT_TRUE(frmMain->DataTimer.isActive());
    EXPECT_EQ(CountPrefix(Log(1), "$n1;"), 2); // connected once
    CloseForms();
    EXPECT_EQ(monitorFiles(), monitorBefore);
}

TEST_F(ControlLink, FailedConnectsAreToldAndLeaveTheLampOff)
{
    AddInstrument(1, Model::Quorra, 1, [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "0.0.0.0"); });
    AddInstrument(2, Model::Quorra, 1, [](hal::SlotSettings &s) { s.PresetTime = 70000; });
    AddInstrument(3, Model::QuissaMcs, 2, [](hal::SlotSettings &s) { s.McsDwell = 100; });
    // Addresses that name no single instrument fail as 0.0.0.0 does, even where the ping cannot
    // open and so counts as answered.
    AddInstrument(4, Model::Quorra, 1, [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "255.255.255.255"); });
    AddInstrument(5, Model::Quorra, 1, [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "224.0.0.1"); });
    WriteControllerInf({});
    StartForms();
    frmMain->Seams.Ping = [](const char *, std::string &) { return int(hal::PingNotOpened); };
    for (int k = 1; k <= 5; ++k)
        DoubleClickLamp(k);
    const auto &asked = Prompter.Asked;
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].Title, QStringLiteral("Network connect"));
    EXPECT_EQ(asked[0].Text, QStringLiteral("0.0.0.0:接続できません!!"));
    EXPECT_TRUE(asked[1].Text.contains(QStringLiteral("127.0.0.3")));
    EXPECT_TRUE(asked[1].Text.contains(QStringLiteral("70000")));
    EXPECT_EQ(asked[2].Text, QStringLiteral("255.255.255.255:接続できません!!"));
    EXPECT_EQ(asked[3].Text, QStringLiteral("224.0.0.1:接続できません!!"));
    EXPECT_FALSE(Connected(4));
    EXPECT_FALSE(Connected(5));
    EXPECT_TRUE(Log(1).empty());
    EXPECT_FALSE(Connected(1));
    EXPECT_FALSE(Connected(2));
    EXPECT_EQ(ComData->ConnRecords[2].Reconnect, '0');
    EXPECT_TRUE(Connected(3)); // a monitor's MCS file with the dwell 100
    // A failed slot's display spectrum is emptied.
    EXPECT_TRUE(std::all_of(ComData->Spectra[1].begin(), ComData->Spectra[1].end(), [](int32_t c) { return c == 0; }));
}

TEST_F(ControlLink, AnInstrumentThatDoesNotAnswerIsNotShownConnected)
{
    // Its program stopped: the host still answers the ping, nobody the commands.
    AddInstrument(1, Model::Quorra); // no discriminators: its state is asked
    AddInstrument(2, Model::Quissa); // its first discriminator goes unanswered
    AddInstrument(3, Model::Quorra);
    WriteControllerInf({3}); // 3 is reconnected at start-up
    for (int slot : {1, 2, 3})
        Sim.InjectFault(Inst[slot], {mcasim::FaultKind::Silence, -1});
    StartForms();
    frmMain->Timer1Timer();
    Settle();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    const QColor face = frmMain->palette().color(QPalette::Button);
    for (int slot : {1, 2, 3}) {
        EXPECT_FALSE(Connected(slot)) << slot;
        EXPECT_EQ(ComData->ConnRecords[std::size_t(slot)].Reconnect, '0') << slot;
        EXPECT_EQ(frmMain->Shape[std::size_t(slot)]->palette().color(QPalette::Window), face) << slot;
    }
    ASSERT_EQ(Prompter.Asked.size(), 3u);
    const char *order[] = {"127.0.0.4", "127.0.0.2", "127.0.0.3"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Prompter.Asked[i].Title, QStringLiteral("Network connect"));
        EXPECT_EQ(Prompter.Asked[i].Text,
                  QString::fromLatin1(order[i]) + QStringLiteral(": the instrument did not answer; not connected."));
    }
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" Failed:127.0.0.3"));

    // Answering again, it connects.
    Sim.ClearFaults(Inst[1]);
    DoubleClickLamp(1);
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" Connect:127.0.0.2"));
}

TEST_F(ControlLink, AFailedConnectIsSaidAndLeavesTheAboutBoxToTheConnectedOnes)
{
    AddInstrument(1, Model::Quorra, 1, [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "0.0.0.0"); });
    AddInstrument(2, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(2);
    ASSERT_TRUE(Connected(2));
    const QString linkVersion = ComData->LinkVersionText;
    EXPECT_NE(linkVersion, QStringLiteral("VODOZID"));
    Prompter.PushButton(win::BtnOk);
    DoubleClickLamp(1);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" Failed:0.0.0.0"));

    // The about box, from its menu by the keys, names the libraries that served.
    QString netDll, sondar;
    win::ScriptedPrompter::Answer a;
    a.Fill = [&](QDialog &box) {
        netDll = box.findChild<QLabel *>(QStringLiteral("lblNetDll"))->text();
        sondar = box.findChild<QLabel *>(QStringLiteral("lblSondar"))->text();
    };
    Prompter.Push(a);
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    QTest::keyClick(frmMain, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([] { return frmMain->Help1->isVisible(); }, 2000));
    QTest::keyClick(frmMain->Help1, Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return !netDll.isEmpty(); }, 2000));
    EXPECT_EQ(netDll, linkVersion);
    EXPECT_EQ(sondar, QStringLiteral("ping"));
}

TEST_F(ControlLink, SilentInstrumentsAreNamedInAFormThatFitsTheNarrowWindow)
{
    const std::vector<int> odd = {1, 3, 5, 7, 9, 11, 13, 15};
    for (int slot : odd)
        AddInstrument(slot, Model::Quorra);
    AddInstrument(2, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    for (int slot : odd)
        DoubleClickLamp(slot);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    frmMain->DispStatusPanel1Click();
    for (int slot : odd)
        Sim.InjectFault(Inst[slot], {mcasim::FaultKind::Silence, -1, 0, 0, 'S'});
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton); // Stop
    Settle();
    const QStatusBar *bar = frmMain->StatusBar1;
    const auto fits = [bar](const QString &text) { return bar->fontMetrics().horizontalAdvance(text) <= bar->width() - 18; };
    const QString all = QStringLiteral(" Stop: no reply 1,3,5,7,9,11,13,15");
    EXPECT_FALSE(fits(all));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral(" Stop: 8 no reply"));
    EXPECT_TRUE(fits(bar->currentMessage()));
    EXPECT_EQ(bar->toolTip(), all);
    // The status panel says which.
    for (int slot = 1; slot <= 16; ++slot) {
        const QString state = TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 0, slot + 1);
        if (slot % 2 == 1 && slot < 16)
            EXPECT_EQ(state, QStringLiteral("Silent")) << slot;
        else if (slot == 2)
            EXPECT_EQ(state, QStringLiteral("Done"));
        else
            EXPECT_TRUE(state.isEmpty()) << slot;
    }

    // A list that fits is shown whole, a run as a range; the instruments answering again are
    // shown by their state.
    for (int slot : odd)
        Sim.ClearFaults(Inst[slot]);
    for (int slot : {1, 2, 3})
        Sim.InjectFault(Inst[slot], {mcasim::FaultKind::Silence, -1, 0, 0, 'S'});
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    EXPECT_EQ(bar->currentMessage(), QStringLiteral(" Stop: no reply 1-3"));
    EXPECT_EQ(bar->toolTip(), bar->currentMessage());
    EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 0, 2 + 1), QStringLiteral("Silent"));
    EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 0, 5 + 1), QStringLiteral("Done"));
    // Another text brings its own tip.
    frmMain->FormKeyUp(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Error beep mode"));
}

TEST_F(ControlLink, ExitGivesUpTheCommandUnderWayOnSilentInstruments)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quissa);
    // A time-out long enough that the exit surely comes while the first reply is awaited.
    WriteControllerInf({}, 1000);
    StartForms();
    for (int slot : {1, 2, 3})
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    for (int slot : {1, 2, 3}) {
        Sim.InjectFault(Inst[slot], {mcasim::FaultKind::Silence, -1});
        Sim.ClearLog(Inst[slot]);
    }
    // Start waits for the first instrument's reply when the exit comes.
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !Log(1).empty(); }));
    Prompter.PushButton(win::BtnOk);
    frmMain->close();
    EXPECT_FALSE(frmMain->isVisible());
    QTest::qWait(100); // datagrams still on their way are logged
    EXPECT_EQ(Log(1).size(), 1u);
    EXPECT_TRUE(Log(2).empty());
    EXPECT_TRUE(Log(3).empty());
}

TEST_F(ControlLink, AReplyTimeOutReadFromTheSettingsFileIsBounded)
{
    AddInstrument(1, Model::Quorra);
    WriteControllerInf({}, 10000);
    StartForms();
    DoubleClickLamp(1); // the link's set-up, made on the link thread before, is seen from here after it
    ASSERT_TRUE(Connected(1));
    EXPECT_EQ(UDPModule->UDPClient.ReceiveTimeout, hal::MaxLinkTimeout);
}

TEST_F(ControlLink, ASignalWhileAConnectWarningIsOpenEndsTheProgramSafely)
{
    AddInstrument(1, Model::Quorra, 1, [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "0.0.0.0"); });
    AddInstrument(2, Model::Quorra);
    WriteControllerInf({1, 2});
    StartForms();
    QSignalSpy closed(frmMain, &TfrmMain::Closed);
    // The signal's close runs while the warning is on the screen, inside its event loop.
    struct TSignalDuringWarning : win::ScriptedPrompter {
        win::MsgButton MessageBox(win::MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override
        {
            const win::MsgButton answer = ScriptedPrompter::MessageBox(icon, title, text, buttons);
            if (title == QStringLiteral("Network connect"))
                frmMain->CloseWithoutQuestion();
            return answer;
        }
    } p;
    frmMain->Timer1Timer(); // the start-up reconnect
    ASSERT_TRUE(WaitFor([&] { return closed.size() == 1; }));
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Text, QStringLiteral("0.0.0.0:接続できません!!"));
    EXPECT_FALSE(frmMain->isVisible());
    QTest::qWait(50);
}

TEST_F(ControlLink, SettingsThatNoSavedSpectrumCouldHoldAreRefusedWithTheirFileAndField)
{
    // Each would connect (storing a preset does not check it), and then a Start or a save fails.
    AddInstrument(1, Model::Quorra, 1, [](hal::SlotSettings &s) { s.PhaChannels = 1000; });
    AddInstrument(2, Model::QuissaMcs, 2, [](hal::SlotSettings &s) { s.McsChannels = 256; });
    AddInstrument(3, Model::Quorra, 1, [](hal::SlotSettings &s) { s.McsKind = 7; });
    AddInstrument(4, Model::Quorra, 1, [](hal::SlotSettings &s) { s.Mode = 3; });
    WriteControllerInf({});
    StartForms();
    const char *const fields[] = {"PhaChannels 1000", "McsChannels 256", "McsKind 7", "Mode 3"};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        DoubleClickLamp(k);
        ASSERT_EQ(Prompter.Asked.size(), std::size_t(k));
        const auto &told = Prompter.Asked.back();
        EXPECT_EQ(told.Title, QStringLiteral("Open INF[0]. File load"));
        EXPECT_TRUE(told.Text.contains(QStringLiteral("HALMON0%1.INF").arg(k))) << told.Text.toStdString();
        EXPECT_TRUE(told.Text.contains(QString::fromLatin1(fields[k - 1]))) << told.Text.toStdString();
        EXPECT_FALSE(Connected(k));
        EXPECT_EQ(ComData->ConnRecords[std::size_t(k)].Reconnect, '0');
        EXPECT_TRUE(Log(k).empty());
    }
    EXPECT_FALSE(frmMain->DataTimer.isActive());
}

TEST_F(ControlLink, GroupButtonsAndTheirFailures)
{
    AddInstrument(1, Model::Quissa);
    AddInstrument(2, Model::QuissaMcs, 2);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    // Clear answered Cancel sends nothing.
    for (auto &[slot, i] : Inst)
        Sim.ClearLog(i);
    Prompter.PushButton(win::BtnCancel);
    QTest::mouseClick(frmMain->Button3, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(Log(1).empty() && Log(2).empty());
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("Selected MCA Clear OK?"));
    // A preset refused at Start is named; that instrument gets no start, the other one does.
    ComData->Slots[2].PresetSweeps = 70000;
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    EXPECT_EQ(CountPrefix(Log(2), "$G"), 0);
    EXPECT_EQ(CountPrefix(Log(1), "$G"), 1);
    ASSERT_EQ(Prompter.Asked.size(), 2u);
    EXPECT_TRUE(Prompter.Asked[1].Text.contains(QStringLiteral("MCA#2")));
    EXPECT_TRUE(Prompter.Asked[1].Text.contains(QStringLiteral("70000")));
    EXPECT_TRUE(frmMain->Timer1.isActive());
    // One that answers all but its start is not silent: it was not started.
    frmMain->DispStatusPanel1Click();
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, -1, 0, 0, 'G'});
    ComData->Slots[2].PresetSweeps = 100;
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" Start: not started 1"));
    EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 0, 1 + 1), QStringLiteral("Done"));
    EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 1, 1 + 1), QStringLiteral("not started"));
    Sim.ClearFaults(Inst[1]);
    // A stop without reply is named, and that instrument is not shown stopped.
    ComData->Slots[1].Running = 1;
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, -1, 0, 0, 'S'});
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton);
    Settle();
    EXPECT_EQ(ComData->Slots[1].Running, 1);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), QStringLiteral(" Stop: no reply 1"));
}

TEST_F(ControlLink, ASocketFailureReopensEveryInstrumentAndThePollingGoesOn)
{
    AddInstrument(1, Model::Quorra);
    AddInstrument(2, Model::Quissa);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    Settle();
    auto transport = std::make_unique<udp::FaultTransport>(std::make_unique<udp::SocketTransport>());
    udp::FaultTransport &faults = *transport;
    UDPModule->UDPClient.SetTransport(std::move(transport));
    for (auto &[slot, i] : Inst)
        Sim.ClearLog(i);
    faults.FailSends(1);
    const int failed = Tick();
    Settle();
    EXPECT_EQ(frmMain->PolledSlot, failed); // the turn stays where it failed
    EXPECT_TRUE(Connected(1) && Connected(2));
    EXPECT_TRUE(frmMain->StatusBar1->currentMessage().isEmpty()); // the reconnect is over
    EXPECT_EQ(ComData->LinkOpen, 1);
    EXPECT_EQ(CountPrefix(Log(1), "$n1;"), 2); // reopened
    EXPECT_EQ(CountPrefix(Log(2), "$n1;"), 2);
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_GE(CountPrefix(Log(1), "$R"), 1);
}


// The user's last command wins: a Start owed to an instrument that missed it, queued behind a
// connect when the polling heard the instrument again, is not sent after the user's Stop.
TEST_F(ControlLink, AStartOwedIsNotSentAfterTheUsersStop)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    frmMain->DispStatusPanel1Click();
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1});
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start: 2 misses it
    Settle();
    ASSERT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 1, 2 + 1), QStringLiteral("not started"));
    Sim.ClearFaults(Inst[2]);
    Sim.ClearLog(Inst[2]);

    // The polling hears 2 while lamp 3's connect waits in its ping; the Stop comes meanwhile.
    frmMain->PolledSlot = 2;
    const uint64_t answered = frmMain->PollAnswers[2];
    frmMain->DataTimerTimer();
    HoldPings = true;
    QTest::mouseDClick(frmMain->Label[3], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return frmMain->PollAnswers[2] > answered; }));
    QTest::mouseClick(frmMain->Button2, Qt::LeftButton); // Stop
    HoldPings = false;
    Settle();
    frmMain->DataTimer.stop();
    Settle();
    ASSERT_TRUE(Connected(3));
    EXPECT_EQ(CountPrefix(Log(2), "$S"), 1);
    EXPECT_EQ(CountPrefix(Log(2), "$G"), 0);
    EXPECT_FALSE(Sim.State(Inst[2]).Acquiring);
    EXPECT_EQ(ComData->Slots[2].Running, 0);
    EXPECT_NE(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 1, 2 + 1), QStringLiteral("not started"));
}

// Each instrument's start date is the moment its start was answered, not the end of the group.
TEST_F(ControlLink, EachStartDateIsTheMomentItsInstrumentStarted)
{
    for (int slot : {1, 2, 3})
        AddInstrument(slot, Model::Quorra);
    WriteControllerInf({}, 4000);
    StartForms();
    for (int slot : {1, 2, 3})
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    frmMain->DispStatusPanel1Click();
    // Instrument 2 answers its start 1.2 s late: 1 started at least a second before 2 and 3.
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Delay, 1, 1200, 0, 'G'});
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1000);
    std::map<int, QDateTime> started;
    for (int slot : {1, 2, 3}) {
        const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
        started[slot] = QDateTime(QDate(s.StartYear, s.StartMonth, s.StartDay), QTime(s.StartHour, s.StartMinute, s.StartSecond));
        ASSERT_TRUE(started[slot].isValid()) << slot;
        EXPECT_GE(started[slot], before) << slot;
        EXPECT_LE(started[slot], after) << slot;
        EXPECT_EQ(TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, 1, slot + 1),
                  started[slot].toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
    EXPECT_LT(started[1], started[2]);
    EXPECT_LE(started[2], started[3]);
    EXPECT_EQ(Sim.FaultsApplied(Inst[2], mcasim::FaultKind::Delay), 1);
}

// An instrument switched off and on during a run has lost it: that is said, what the display held
// of the lost run goes, and the next pass is the new memory.
TEST_F(ControlLink, AnInstrumentRestartedMidRunIsToldAsARunLost)
{
    AddInstrument(1, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 4; ++i) // one whole pass of 1024 channels
        EXPECT_EQ(Tick(), 1);
    const auto &shown = ComData->Spectra[1];
    ASSERT_GT(std::accumulate(shown.begin() + 2, shown.begin() + 1024, int64_t(0)), 0);
    // The restart comes after the first block of the next pass: that pass joins two runs.
    Tick();
    Sim.Restart(Inst[1]);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_NE(frmMain->StatusBar1->toolTip(), QStringLiteral(" MCA#1: restarted, its run was lost"));
    Tick(); // the times have gone back
    EXPECT_EQ(frmMain->StatusBar1->toolTip(), QStringLiteral(" MCA#1: restarted, its run was lost"));
    const QStatusBar *bar = frmMain->StatusBar1;
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->currentMessage()), bar->width() - 18);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.begin() + 1024, [](int32_t c) { return c == 0; }));
    // A new pass, all of the new (empty) memory, with its times.
    QSignalSpy applied(frmMain, &TfrmMain::PassApplied);
    for (int i = 0; i < 8 && applied.isEmpty(); ++i)
        Tick();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_TRUE(std::all_of(shown.begin() + 2, shown.begin() + 1024, [](int32_t c) { return c == 0; }));
    EXPECT_EQ(ComData->Slots[1].RealTime, 0);
    EXPECT_EQ(ComData->Slots[1].Running, 0);
}

} // namespace
