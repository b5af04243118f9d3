// MainWindowTest.cpp - the main window with real widgets on the offscreen platform against the
// simulator over loopback: the start-up sequence (model question, auto-connect, readouts), a PHA
// acquisition started, stopped and cleared from the buttons with the live spectrum and times
// arriving through the data timer, the acquisition commands' refusals, the close question, the
// gauges, the display pacing and the language file applied to the controls.
#include "DispThread.h"
#include "MainFormFixture.h"
#include "Readouts.h"
#include "RoiArea.h"
#include "TrendUnit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <functional>

using namespace halmon;

namespace {

class MainWindow : public MainFormFixture {
protected:
    // The settings file of these tests: a 512-channel linear PHA view, fast read and refresh.
    void WriteInf(mcasim::Model model, char linkActive, const std::function<void(hal::SlotSettings &)> &edit = {})
    {
        MainFormFixture::WriteInf(model, linkActive, [&edit](hal::SlotSettings &s) {
            s.PhaChannels = 512;
            s.ReadInterval = 2;
            s.RefreshInterval = 20;
            s.StopMode = 0;
            s.VerticalScale = 0; // linear
            if (edit)
                edit(s);
        });
    }
    void Start(int model, int pingResult = 0) { StartForms(model, pingResult); }

    QPushButton *Button(const char *name) { return MainForm->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QLabel *Label(const char *name) { return MainForm->findChild<QLabel *>(QString::fromLatin1(name)); }

    std::vector<std::string> Received()
    {
        std::vector<std::string> out;
        for (const auto &d : Sim.Log(Inst))
            out.push_back(d.Bytes);
        return out;
    }
    bool ReceivedCommand(const std::string &command)
    {
        const auto r = Received();
        return std::find(r.begin(), r.end(), command) != r.end();
    }
};

TEST_F(MainWindow, StartsConnectedAcquiresStopsAndClearsThroughTheButtons)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0);
    EXPECT_EQ(ModelShown, 0); // the settings file's model was preselected
    ASSERT_EQ(ComData->Connected, 1);
    EXPECT_EQ(MainForm->windowTitle(), "Network MCA monitoring program for windows. (MCA# 1)");
    EXPECT_FALSE(MainForm->Action("menADC")->isVisible());
    EXPECT_EQ(ComData->ZeroGainMode, 0);
    EXPECT_FALSE(ComData->CalcVersionText.isEmpty());
    EXPECT_EQ(MainForm->statusBar()->currentMessage(), "Connect NETWORK MCA");
    EXPECT_TRUE(MainForm->DataTimer.isActive());
    EXPECT_EQ(MainForm->DataTimer.interval(), 2);
    ASSERT_NE(MainForm->DispThread(), nullptr);
    EXPECT_TRUE(MainForm->DispThread()->Enabled);
    EXPECT_EQ(MainForm->DispThread()->Interval(), 20);
    EXPECT_FALSE(MainForm->Action("Connect1")->isEnabled());
    EXPECT_TRUE(MainForm->Action("Unconnect1")->isEnabled());
    EXPECT_TRUE(Button("Button15")->isEnabled());
    EXPECT_EQ(Label("Label8")->text(), "PHA");
    EXPECT_EQ(Label("Label9")->text(), "512");
    EXPECT_EQ(Label("Label17")->text(), "1000");
    EXPECT_EQ(Label("EndChnLbl")->text(), "511");
    EXPECT_EQ(Label("ChnLbl")->text(), "256");
    // The language file set the captions and filled the message table.
    EXPECT_EQ(MainForm->Table().MessageCount(), 131);
    EXPECT_NE(MainForm->Msg(28), QString::fromLatin1(MissingMessageText));

    Button("Button15")->click(); // Start: memory and times cleared, then start
    ASSERT_TRUE(WaitForCommands());
    EXPECT_TRUE(ReceivedCommand("$m0;"));
    EXPECT_TRUE(ReceivedCommand("$N0;"));
    EXPECT_TRUE(ReceivedCommand("$G;"));
    EXPECT_EQ(ComData->Slots[1].Running, 1);
    EXPECT_NE(Label("lblStartTime")->text(), "0000/00/00 00:00:00");

    Sim.AdvanceClock(20.0);
    ASSERT_TRUE(WaitFor([] { return ComData->Slots[1].RealTime == 20; }));
    Button("Button16")->click(); // Stop
    ASSERT_TRUE(WaitForCommands());
    EXPECT_TRUE(ReceivedCommand("$S;"));
    ASSERT_TRUE(WaitFor([] { return ComData->Slots[1].Running == 0; }));

    // After whole read cycles the live slot holds the instrument's memory, with the live and
    // real times in channels 0 and 1.
    const auto counts = Sim.Counts(Inst);
    const std::vector<int32_t> expected(counts.begin() + 2, counts.begin() + 512);
    ASSERT_TRUE(WaitFor([&] {
        return std::equal(expected.begin(), expected.end(), ComData->Spectra[1].begin() + 2);
    }));
    EXPECT_GT(std::accumulate(expected.begin(), expected.end(), int64_t(0)), 0);
    EXPECT_EQ(ComData->Spectra[1][1], 20);
    EXPECT_EQ(ComData->Spectra[1][0], ComData->Slots[1].LiveTime);
    EXPECT_GT(ComData->Slots[1].LiveTime, 0);

    // The readouts: the times drawn into the plot, the cursor count and the preset gauge.
    const TimesTexts times = TimesText(ComData->Slots[1]);
    EXPECT_EQ(times.Value2, "      20   ");
    ASSERT_TRUE(WaitFor([] { return MainForm->findChild<QLabel *>("CntLbl")->text() ==
                                    CountText(ComData->Spectra[1][256]); }));
    MainForm->RedrawSPC();
    const QImage &img = MainForm->View().Image;
    const int x0 = MainForm->View().State.TimesX;
    int yellow = 0, white = 0;
    for (int y = 8; y < 34; ++y)
        for (int x = x0; x < std::min(img.width(), x0 + 150); ++x) {
            yellow += img.pixel(x, y) == 0xFFFFFF00;
            white += img.pixel(x, y) == 0xFFFFFFFF;
        }
    EXPECT_GT(yellow, 0); // the real-time row, the preset basis, is highlighted
    EXPECT_GT(white, 0);
    MainForm->UpdateGauges();
    EXPECT_EQ(MainForm->findChild<QFrame *>("Shape2")->width(),
              std::max(int(std::trunc(MainForm->findChild<QFrame *>("Panel4")->width() / 1000.0 * 20)) - 1, 0));

    // A ROI from channel 0 is summed from channel 2: the times in words 0 and 1 are no counts and
    // no background. The net is the instrument's memory's, whatever its own words 0 and 1 hold.
    hal::SlotSettings &live = ComData->Slots[1];
    live.RoiLow[1] = 0, live.RoiHigh[1] = 100; // the source's first line lies at channel 75
    live.CurrentRoi = 1;
    std::vector<int32_t> memory = counts;
    memory.resize(hal::MaxChannels);
    memory[0] = memory[1] = 1000000;
    const QString gross = QString::number(std::accumulate(counts.begin() + 2, counts.begin() + 101, int64_t(0)));
    const QString net = QString::number(int64_t(std::trunc(hal::RoiNetArea(memory.data(), live, 1).Net)));
    EXPECT_NE(gross, "0");
    ASSERT_TRUE(WaitFor([&] { return Label("GRSLbl")->text() == gross && Label("NETLbl")->text() == net; }))
        << Label("GRSLbl")->text().toStdString() << " " << Label("NETLbl")->text().toStdString() << " want "
        << gross.toStdString() << " " << net.toStdString();

    // Clear asks first (ClearConfirm '1'); a yes reaches the instrument.
    ASSERT_EQ(ComData->Slots[1].ClearConfirm, '1');
    Prompter.PushButton(win::BtnOk);
    Button("Button17")->click();
    ASSERT_TRUE(WaitForCommands());
    EXPECT_TRUE(ReceivedCommand("$C;"));
    EXPECT_EQ(ComData->Slots[1].RealTime, 0);
    EXPECT_EQ(ComData->Spectra[1][300], 0);
}

TEST_F(MainWindow, CommandsRefusedWhileUnconnectedAndWithoutPreset)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    Start(2);
    EXPECT_EQ(ComData->Connected, 0);
    EXPECT_TRUE(MainForm->Action("menADC")->isVisible());
    EXPECT_EQ(ComData->ZeroGainMode, 1);
    EXPECT_EQ(ComData->McaSetup.McaModel, 2);
    EXPECT_EQ(Label("lblStartTime")->text(), "0000/00/00 00:00:00");
    Prompter.Asked.clear();

    // Start and stop need the connection: message 28, nothing sent.
    Button("Button15")->click();
    Button("Button16")->click();
    ASSERT_EQ(Prompter.Asked.size(), 2u);
    EXPECT_EQ(Prompter.Asked[0].Text, MainForm->Msg(28));
    EXPECT_TRUE(Received().empty());
    // Clear works without a connection: the displayed slot's memory, after the question.
    ComData->Spectra[1][100] = 5;
    Prompter.PushButton(win::BtnOk);
    MainForm->MCAClear1Click();
    EXPECT_EQ(ComData->Spectra[1][100], 0);

    // Connect, then a preset below 1 in the displayed slot refuses the start.
    MainForm->NetConnectClick(0);
    ASSERT_TRUE(WaitFor([] { return ComData->Connected == 1; }));
    ComData->Slots[1].PresetTime = 0;
    Prompter.Asked.clear();
    MainForm->menStartCntrlClick(3);
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, MainForm->Msg(31));
    EXPECT_FALSE(ReceivedCommand("$G;"));
    EXPECT_TRUE(WaitFor([this] { return ReceivedCommand("$m1;"); })); // the clear mode was sent first

    // A user disconnect marks the link closed in the settings.
    MainForm->NetConnectClick(1);
    EXPECT_EQ(ComData->Connected, 0);
    EXPECT_EQ(std::string(ComData->McaSetup.LinkFlags, 4), "0000");
    EXPECT_TRUE(MainForm->Action("Connect1")->isEnabled());
    EXPECT_FALSE(Button("Button15")->isEnabled());
    EXPECT_EQ(MainForm->statusBar()->currentMessage(), "Unconnect NETWORK MCA");
}

TEST_F(MainWindow, AFailedAutoConnectStartsUnconnected)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0, -1); // the instrument does not answer the ping
    EXPECT_EQ(ComData->Connected, 0);
    EXPECT_FALSE(MainForm->DataTimer.isActive());
    EXPECT_TRUE(MainForm->Action("Connect1")->isEnabled());
    EXPECT_FALSE(MainForm->Action("Unconnect1")->isEnabled());
    EXPECT_TRUE(MainForm->DispThread()->Enabled);
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text, MainForm->Msg(28));
}

TEST_F(MainWindow, CloseQuestionPausesTheDisplayAndNoKeepsItRunning)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0);
    win::ScriptedPrompter::Answer no;
    no.Button = win::BtnCancel;
    Prompter.Push(no);
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->DispThread()->Enabled);
    ASSERT_EQ(Prompter.Asked.back().Title, "Ending Processing");

    // A ROI-MCS measurement refuses closing without the question.
    frmTrend->Measuring = true;
    const auto asked = Prompter.Asked.size();
    Prompter.PushButton(win::BtnOk);
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_EQ(Prompter.Asked.size(), asked + 1);
    EXPECT_EQ(Prompter.Asked.back().Title, "Now ROIMCS Measuring");
    frmTrend->Measuring = false;

    // Yes: settings file written, instrument disconnected, pacing ended.
    ComData->McaSetup.Thresh = 4321;
    Prompter.PushButton(win::BtnOk);
    MainForm->close();
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_EQ(MainForm->DispThread(), nullptr);
    EXPECT_EQ(ComData->Connected, 0);
    hal::SlotSettings saved;
    QFile f(Dir.filePath(QStringLiteral("HALMON01.INF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    hal::DecodeHeader(reinterpret_cast<const uint8_t *>(b.constData()), std::size_t(b.size()), saved);
    EXPECT_EQ(saved.Thresh, 4321);
    EXPECT_EQ(saved.LinkActive, '1'); // written before the closing disconnect
}

// A settings file the start-up refuses may still hold the user's address, comment and ROIs: it
// is set aside under its ".bad" name, and said to be, before the exit writes the defaults.
TEST_F(MainWindow, ARefusedSettingsFileIsSetAsideBeforeTheExitSavesTheDefaults)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '0', [](hal::SlotSettings &s) {
        s.PhaChannels = 1000;
        hal::SetText(s.Comment, "the user's comment");
    });
    const QString path = Dir.filePath(QStringLiteral("HALMON01.INF"));
    const auto readAll = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray users = readAll(path);
    ASSERT_EQ(users.size(), 1024);
    Prompter.PushButton(win::BtnOk); // the refusal, before the model question
    Start(0);
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked[0].Title, "Open Inf. File load");
    const QString told = Prompter.Asked[0].Text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("The error occurred!"))) << told.toStdString();
    EXPECT_TRUE(told.contains(path) && told.contains(QStringLiteral("PhaChannels 1000")) &&
                told.contains(QStringLiteral("It was moved to ") + path + QStringLiteral(".bad")))
        << told.toStdString();

    Prompter.PushButton(win::BtnOk); // "Does it end a program"
    MainForm->close();
    ASSERT_FALSE(MainForm->isVisible());
    EXPECT_EQ(readAll(path + QStringLiteral(".bad")), users);
    const QByteArray saved = readAll(path);
    EXPECT_EQ(saved.size(), 1024);
    EXPECT_NE(saved, users);
}

TEST_F(MainWindow, DeadTimeAndPresetGauges)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0);
    auto *shape1 = MainForm->findChild<QFrame *>("Shape1");
    auto *panel3 = MainForm->findChild<QFrame *>("Panel3");
    auto *lblDead = Label("lblDead");
    ComData->Slots[1].Running = 1;
    MainForm->ShowDeadTime(120);
    EXPECT_EQ(lblDead->text(), "100%");
    EXPECT_EQ(shape1->width(), panel3->width() - 1);
    MainForm->ShowDeadTime(50);
    EXPECT_EQ(lblDead->text(), "50%");
    EXPECT_EQ(shape1->width(), int(std::trunc(50 * 0.01 * panel3->width())) - 1);
    MainForm->ShowDeadTime(0);
    EXPECT_EQ(lblDead->text(), "0%");
    EXPECT_EQ(shape1->width(), 1);
    ComData->Slots[1].Running = 0;
    MainForm->ShowDeadTime(50);
    EXPECT_EQ(lblDead->text(), "0%");

    auto *shape2 = MainForm->findChild<QFrame *>("Shape2");
    Label("Label17")->setText(QStringLiteral("0"));
    MainForm->ShowPresetProgress(10);
    EXPECT_LE(shape2->width(), 0);
    Label("Label17")->setText(QStringLiteral("abc"));
    MainForm->ShowPresetProgress(10);
    EXPECT_LE(shape2->width(), 0);
}

TEST_F(MainWindow, IntervalsFromTheSettingsFileAreBounded)
{
    EXPECT_EQ(TMainForm::UsableReadInterval(0), 10);
    EXPECT_EQ(TMainForm::UsableReadInterval(-5), 10);
    EXPECT_EQ(TMainForm::UsableReadInterval(2000000000), 60000);
    EXPECT_EQ(TMainForm::UsableReadInterval(25), 25);
    EXPECT_EQ(TDispThread::UsableInterval(0), 256);
    EXPECT_EQ(TDispThread::UsableInterval(1), 10);
    EXPECT_EQ(TDispThread::UsableInterval(800), 800);

    int steps = 0;
    TDispThread pacing([&] { ++steps; });
    pacing.SetInterval(10);
    pacing.Resume();
    QTest::qWait(60);
    EXPECT_EQ(steps, 0); // not enabled: paced but nothing repainted
    pacing.Enabled = true;
    ASSERT_TRUE(WaitFor([&] { return steps > 0; }));
    pacing.Terminate();
    const int after = steps;
    pacing.Resume(); // an ended pacing never starts again
    QTest::qWait(40);
    EXPECT_EQ(steps, after);
}

} // namespace

TEST_F(MainWindow, JobWindowTakesItsTextsFromTheMessageTable)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    Start(2);
    MainForm->Jobcon1Click();
    EXPECT_TRUE(JobconForm->isVisible());
    EXPECT_EQ(JobconForm->GroupBox3->title(), MainForm->Msg(32));
    EXPECT_EQ(JobconForm->MsgText[0], MainForm->Msg(33));
    EXPECT_EQ(JobconForm->MsgText[13], MainForm->Msg(46));
    EXPECT_NE(JobconForm->MsgText[13], QString::fromLatin1(MissingMessageText));
}

TEST_F(MainWindow, ClosingTheMainWindowEndsWithTheJobAndRoiMcsWindows)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0);
    auto shownWindows = [] {
        QStringList names;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                names << w->objectName();
        return names;
    };
    // File > Exit, confirmed.
    MainForm->Jobcon1Click();
    MainForm->Action("DispROIMCS")->trigger();
    ASSERT_TRUE(JobconForm->isVisible());
    ASSERT_TRUE(frmTrend->isVisible());
    Prompter.PushButton(win::BtnOk);
    MainForm->close();
    EXPECT_TRUE(shownWindows().isEmpty()) << shownWindows().join(", ").toStdString();
}

TEST_F(MainWindow, EndingTheProgramStopsARoiMcsRunFirst)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1');
    Start(0);
    // The termination handler's close (SIGTERM) asks nothing: the run is stopped as STOP does and
    // its window closes with the main window.
    MainForm->Action("DispROIMCS")->trigger();
    frmTrend->Measuring = true;
    MainForm->CloseWithoutQuestion();
    EXPECT_FALSE(frmTrend->Measuring);
    EXPECT_FALSE(frmTrend->isVisible());
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_EQ(ComData->Connected, 0);
}

TEST_F(MainWindow, TextsOnceFixedInOneLanguageFollowTheLanguageFile)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNJPN.LNG"), Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    WriteInf(mcasim::Model::Quissa, '0');
    Start(2);
    EXPECT_EQ(Label("Label24")->text(), QString::fromUtf8("計数:"));
    EXPECT_EQ(Label("Label25")->text(), QString::fromUtf8("エネ:"));
    EXPECT_EQ(MainForm->Action("ASCIIFileRead")->text(), QString::fromUtf8("ASCIIファイル読込み(&A)..."));
    EXPECT_EQ(MainForm->Action("ImageWrite1")->text(), QString::fromUtf8("画像保存(&I)"));
}

TEST_F(MainWindow, TheRoiMcsSaveQuestionIsInTheInterfacesLanguage)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    Start(2);
    EXPECT_EQ(Label("Label21")->text(), "Ch:");
    MainForm->Action("DispROIMCS")->trigger();
    Prompter.Asked.clear();
    Prompter.PushButton(win::BtnCancel);
    frmTrend->tbtnSTOPClick();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Title, "Save data");
    EXPECT_EQ(Prompter.Asked.back().Text, "Save the data measured so far ?");
}
