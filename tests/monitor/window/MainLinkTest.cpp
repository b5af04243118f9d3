// MainLinkTest.cpp - the main window's link to the instrument against the simulator over
// loopback: a connect where no instrument answers, the user's disconnect of a connect under way,
// the live spectrum written after the acquisition ended, and the live display after a ROI-MCS run.
#include "MainFormFixture.h"
#include "RoiMcsRun.h"
#include "SetCmntUnit.h"
#include "SpcFile.h"
#include "TrendUnit.h"
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <numeric>

using namespace halmon;

namespace {

class MainLink : public MainFormFixture {
protected:
    std::vector<std::string> Received()
    {
        std::vector<std::string> out;
        for (const auto &d : Sim.Log(Inst))
            out.push_back(d.Bytes);
        return out;
    }
    QPushButton *Button(const char *name) { return MainForm->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void ExpectUnconnected()
    {
        EXPECT_EQ(ComData->Connected, 0);
        EXPECT_EQ(ComData->LinkOpen, 0);
        EXPECT_FALSE(MainForm->Connecting());
        EXPECT_TRUE(MainForm->Action("Connect1")->isEnabled());
        EXPECT_FALSE(MainForm->Action("Unconnect1")->isEnabled());
        for (const char *b : {"Button15", "Button16", "btnOpStart"})
            EXPECT_FALSE(Button(b)->isEnabled()) << b;
        EXPECT_FALSE(MainForm->DataTimer.isActive());
        EXPECT_EQ(MainForm->LinkStateLbl->text(), UiTextOf(UiText::StateUnconnected));
    }
    int Count(const std::string &command)
    {
        const auto r = Received();
        return int(std::count(r.begin(), r.end(), command));
    }
};

// Nothing answers at the address: the connect gives its first command a few tries and ends
// unconnected with the connect's message, without reading the memory of an instrument that is not
// there.
TEST_F(MainLink, AConnectWhereNothingAnswersEndsUnconnectedAfterItsFirstCommandsTries)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) { s.PhaChannels = 4096; });
    StartForms(int(mcasim::Model::Quissa));
    ASSERT_EQ(ComData->Connected, 0);
    Sim.InjectFault(Inst, mcasim::Fault{mcasim::FaultKind::Silence, -1, 0, 0, 0});
    Prompter.Asked.clear();
    Prompter.PushButton(win::BtnOk);
    MainForm->Action("Connect1")->trigger();
    ASSERT_TRUE(MainForm->Connecting());
    ASSERT_TRUE(WaitFor([] { return !MainForm->Connecting(); }, 60000));
    ExpectUnconnected();
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, MainForm->Msg(28));
    EXPECT_EQ(Count("$n1;"), 2);
    EXPECT_GE(Count("$B4;"), 2); // a lost reply costs a try, not the connect
    EXPECT_LE(Count("$B4;"), RetryCount);
    const auto r = Received();
    EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](const std::string &c) { return c[1] != 'n' && c[1] != 'B'; }))
        << "sent after the unanswered command: " << r.back();
    EXPECT_EQ(ComData->McaSetup.LinkActive, '0');
}

// The user's disconnect while the connect waits for a silent instrument ends it after the
// transaction under way: nothing more is sent, and the window is unconnected without a message.
TEST_F(MainLink, TheUsersDisconnectGivesUpAConnectUnderWay)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '0', [](hal::SlotSettings &s) { s.LinkTimeout = hal::MaxLinkTimeout; });
    StartForms(0);
    Sim.InjectFault(Inst, mcasim::Fault{mcasim::FaultKind::Silence, -1, 0, 0, 0});
    Prompter.Asked.clear();
    MainForm->Action("Connect1")->trigger();
    ASSERT_TRUE(MainForm->Connecting());
    EXPECT_FALSE(MainForm->Action("Connect1")->isEnabled());
    EXPECT_FALSE(Button("Button15")->isEnabled());
    ASSERT_TRUE(MainForm->Action("Unconnect1")->isEnabled());
    ASSERT_TRUE(WaitFor([this] { return !Received().empty(); }));
    MainForm->Action("Unconnect1")->trigger();
    ASSERT_TRUE(WaitFor([] { return !MainForm->Connecting(); }, 20000));
    ExpectUnconnected();
    EXPECT_EQ(Received(), std::vector<std::string>{"$n1;"});
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(MainForm->statusBar()->currentMessage(), "Unconnect NETWORK MCA");

    // The next connect reaches the instrument again.
    Sim.ClearFaults(Inst);
    MainForm->Action("Connect1")->trigger();
    ASSERT_TRUE(WaitFor([] { return !MainForm->Connecting(); }, 20000));
    EXPECT_EQ(ComData->Connected, 1);
    EXPECT_TRUE(Button("Button15")->isEnabled());
    EXPECT_TRUE(Prompter.Asked.empty());
}

// The acquisition ends while the periodic read is half way through a pass. A File Write asked as
// soon as the window shows it stopped waits (said in the status bar) for a pass read whole after
// the end, and the file holds the instrument's final memory with the final times.
TEST_F(MainLink, AWriteAfterTheAcquisitionEndedHoldsAPassReadWholeAfterTheEnd)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = 4096;
        s.ReadInterval = 20;
        s.StopMode = 0;
        s.PhaTimeUnit = 0;
        s.PresetTime = 6;
        s.ClearConfirm = '0';
    });
    StartForms(0);
    ASSERT_EQ(ComData->Connected, 1);
    Button("Button15")->click();
    ASSERT_TRUE(WaitForCommands());
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    Sim.AdvanceClock(3.0);
    ASSERT_TRUE(WaitFor([] { return ComData->Slots[1].RealTime == 3; }));
    // The end comes when the read is at block 8 of 16.
    ASSERT_TRUE(WaitFor([] { return ComData->BlockIndex == 8; }, 20000));
    Sim.AdvanceClock(4.0);
    ASSERT_FALSE(Sim.State(Inst).Acquiring);
    const std::vector<int32_t> final = Sim.Counts(Inst);
    const mcasim::InstrumentState end = Sim.State(Inst);
    ASSERT_TRUE(WaitFor([] { return MainForm->LinkStateLbl->text() == UiTextOf(UiText::StateStopped); }, 20000));

    const QString path = Dir.filePath(QStringLiteral("end.dat"));
    win::ScriptedPrompter::Answer comment;
    comment.Fill = [](QDialog &d) { dynamic_cast<TSetCmntDlg &>(d).OKBtn->click(); };
    Prompter.Push(comment);
    win::ScriptedPrompter::Answer name;
    name.Accept = true;
    name.Text = path;
    Prompter.Push(name);
    MainForm->Action("WriteViewSpectrum1")->trigger();
    EXPECT_TRUE(MainForm->WaitingForPass());
    EXPECT_EQ(MainForm->statusBar()->currentMessage(), UiTextOf(UiText::LivePassWait));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }, 20000));
    EXPECT_FALSE(MainForm->WaitingForPass());
    const hal::SpcReadResult r = hal::ReadSpcFile(path, ComData->McaSetup, hal::GetText(ComData->McaSetup.Signature));
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    ASSERT_EQ(r.Channels, 4096);
    EXPECT_EQ(r.Counts[0], int32_t(end.LiveTime));
    EXPECT_EQ(r.Counts[1], 6);
    EXPECT_EQ(int(end.RealTime), 6);
    int differing = 0;
    for (int k = 2; k < 4096; ++k)
        differing += r.Counts[std::size_t(k)] != final[std::size_t(k)];
    EXPECT_EQ(differing, 0);
}

// A write asked while the window waits for that pass gives way to the user's next command: the
// stop sent meanwhile ends the wait and nothing is written.
TEST_F(MainLink, AWaitingWriteGivesWayToTheNextCommand)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = 4096;
        s.ReadInterval = 20;
        s.StopMode = 0;
        s.PhaTimeUnit = 0;
    });
    StartForms(0);
    Button("Button15")->click();
    ASSERT_TRUE(WaitForCommands());
    Sim.AdvanceClock(2.0);
    Sim.InjectFault(Inst, mcasim::Fault{mcasim::FaultKind::Silence, -1, 0, 0, 'R'}); // no more blocks
    Button("Button16")->click();
    ASSERT_TRUE(WaitForCommands());
    const QString path = Dir.filePath(QStringLiteral("never.dat"));
    win::ScriptedPrompter::Answer comment;
    comment.Fill = [](QDialog &d) { dynamic_cast<TSetCmntDlg &>(d).OKBtn->click(); };
    Prompter.Push(comment);
    const std::size_t asked = Prompter.Asked.size();
    MainForm->Action("WriteViewSpectrum1")->trigger();
    ASSERT_TRUE(MainForm->WaitingForPass());
    EXPECT_EQ(Prompter.Asked.size(), asked + 1); // the comment; the file name comes after the wait
    Button("Button16")->click();
    EXPECT_FALSE(MainForm->WaitingForPass());
    EXPECT_NE(MainForm->statusBar()->currentMessage(), UiTextOf(UiText::LivePassWait));
    ASSERT_TRUE(WaitForCommands());
    EXPECT_EQ(Prompter.Asked.size(), asked + 1);
    EXPECT_FALSE(QFile::exists(path));
}

// Models 2 and 3 read 4096 channels and correct them down to the memory size. After a ROI-MCS
// run the periodic read takes up the memory again; until it has read it whole, the display keeps
// the run's last spectrum and never shows the counts read before the run.
TEST_F(MainLink, AfterARoiMcsRunTheDisplayNeverShowsTheCountsReadBeforeIt)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = 512;
        s.ReadInterval = 5;
        s.StopMode = 0;
        s.PhaTimeUnit = 0;
        s.ClearConfirm = '0';
    });
    StartForms(int(mcasim::Model::Quissa));
    ASSERT_EQ(ComData->Connected, 1);
    ASSERT_EQ(ComData->ZeroGainMode, 1);
    // Counts before the run, many more than the run gathers.
    Button("Button15")->click();
    ASSERT_TRUE(WaitForCommands());
    Sim.AdvanceClock(100.0);
    Button("Button16")->click();
    ASSERT_TRUE(WaitForCommands());
    auto shown = [] {
        const auto &s = ComData->Spectra[1];
        return std::accumulate(s.begin() + 2, s.begin() + 512, int64_t(0));
    };
    ASSERT_TRUE(WaitFor([&] { return shown() > 10000; }, 20000));
    const int64_t before = shown();

    MainForm->Action("DispROIMCS")->trigger();
    ASSERT_TRUE(frmTrend->isVisible());
    hal::TrendPageRecord &p = frmTrend->Pages[0];
    p.Preset = 1;
    p.TimeUnit = 0;
    p.StopMode = 0;
    p.Count = 1;
    p.ClearMode = '1';
    p.McaSave = 0;
    p.TickInterval = 20;
    hal::SetText(p.FileName, "run.dat");
    hal::SetText(p.SavePath, "");
    Prompter.PushButton(win::BtnOk); // the end of the run is told
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    ASSERT_TRUE(WaitFor(
        [&] {
            RoiMcsRun *run = frmTrend->Run();
            if (!run || !run->Active())
                return true;
            if (run->State() == RoiMcsRun::Phase::Waiting && Sim.State(Inst).Acquiring)
                Sim.AdvanceClock(1.0);
            return false;
        },
        20000));
    ASSERT_FALSE(frmTrend->Measuring);
    ASSERT_TRUE(MainForm->DataTimer.isActive());
    std::vector<int32_t> memory = Sim.Counts(Inst);
    memory.resize(4096);
    const int64_t after = std::accumulate(memory.begin() + 2, memory.end(), int64_t(0));
    ASSERT_LT(after * 4, before);
    // The periodic read goes through the memory more than twice (16 blocks a pass); the display
    // never shows more than the memory holds now.
    int64_t most = 0;
    int moves = 0;
    int32_t block = ComData->BlockIndex;
    ASSERT_TRUE(WaitFor(
        [&] {
            most = std::max(most, shown());
            if (ComData->BlockIndex != block) {
                block = ComData->BlockIndex;
                ++moves;
            }
            return moves >= 40 && !ComData->LiveDisplayHeld();
        },
        30000));
    EXPECT_LE(most, after + 512);
    EXPECT_GT(shown(), 0);
}

} // namespace
