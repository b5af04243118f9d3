// TrendWindowTest.cpp - the ROI-MCS window in the running program against the simulated
// instrument: whole measurements in both clear modes and both data modes with their data and
// step files, STOP, the set-up dialog, the MEM page, and the main window's ROI file and colour
// commands that feed the window.
#include "EditTyping.h"
#include "CompletionWatch.h"
#include "../window/MainFormFixture.h"

#include "ChngRColUnit.h"
#include "PrintPage.h"
#include "Reports.h"
#include "RoiMcsFile.h"
#include "PathUtil.h"
#include "SetRMCSUnit.h"
#include "SpcFile.h"
#include "mensura.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <cmath>
#include <set>

using namespace halmon;

namespace {

class TrendWindow : public MainFormFixture {
protected:
    // `language`: the shipped language file the program reads as its own.
    void StartConnected(const char *language = "HALMNLNG.LNG")
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/") + QLatin1String(language),
                                Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
        WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
            s.PhaChannels = 512;
            s.ReadInterval = 2;
            s.RefreshInterval = 20;
            s.RoiLow[1] = 20;
            s.RoiHigh[1] = 300;
            s.RoiLow[2] = 301;
            s.RoiHigh[2] = 500;
        });
        StartForms(0);
        ASSERT_EQ(ComData->Connected, 1);
        ComData->Slots[1].RoiLow[1] = 20;
        ComData->Slots[1].RoiHigh[1] = 300;
        ComData->Slots[1].RoiLow[2] = 301;
        ComData->Slots[1].RoiHigh[2] = 500;
        MainForm->Action("DispROIMCS")->trigger();
        ASSERT_TRUE(frmTrend->isVisible());
    }

    void SetPlan(char clearMode, int roiMode, int count)
    {
        hal::TrendPageRecord &p = frmTrend->Pages[0];
        p.Preset = 1;
        p.TimeUnit = 0;
        p.StopMode = 0;
        p.Count = uint16_t(count);
        p.ClearMode = clearMode;
        p.RoiMode = int16_t(roiMode);
        p.McaSave = 1;
        p.TickInterval = 20; // 2 ms ticks keep the test short
        hal::SetText(p.FileName, "run.dat");
        hal::SetText(p.SavePath, "");
    }

    // Ends the instrument's preset whenever the run waits for it and records the memory at the
    // end of each step; stops after `steps` steps or when the run ends. Every worker tick hands at
    // most one command to the link thread.
    std::vector<std::vector<int32_t>> Drive(int steps)
    {
        std::vector<std::vector<int32_t>> memories;
        std::size_t logged = Sim.Log(Inst).size();
        bool first = true;
        int chainLeft = 0;
        QMetaObject::Connection perTick = QObject::connect(&frmTrend->Worker, &QTimer::timeout, [&] {
            // Between two ticks the link thread makes the command handed over at the last one and
            // perhaps the one just handed over.
            const auto log = Sim.Log(Inst);
            const std::size_t now = log.size();
            if (first) {
                // A periodic read under way at RUN finishes first.
                first = false;
                logged = now;
                return;
            }
            // The preset is the link library's one six-datagram chain, one command.
            std::size_t commands = 0;
            for (std::size_t k = logged; k < now; ++k) {
                if (chainLeft > 0) {
                    --chainLeft;
                    continue;
                }
                ++commands;
                if (log[k].Bytes.rfind("$D", 0) == 0)
                    chainLeft = 5;
            }
            EXPECT_LE(commands, 2u) << "a tick held the link for more than one command";
            logged = now;
        });
        int lastStep = 0;
        bool ended = WaitFor(
            [&] {
                RoiMcsRun *run = frmTrend->Run();
                if (!run || !run->Active())
                    return true;
                if (run->Step() != lastStep) {
                    lastStep = run->Step();
                    // The last step ends the run once its data file is written.
                    if (lastStep >= steps && lastStep < int(run->Plan().Page.Count))
                        return true;
                }
                if (run->State() == RoiMcsRun::Phase::Waiting && Sim.State(Inst).Acquiring &&
                    int(memories.size()) == run->Step()) {
                    Sim.AdvanceClock(1.0);
                    memories.push_back(Sim.Counts(Inst));
                }
                return false;
            },
            20000);
        QObject::disconnect(perTick);
        EXPECT_TRUE(ended);
        return memories;
    }

    static int32_t Area(std::vector<int32_t> m, int lo, int hi, bool net)
    {
        m.resize(8192);
        m[0] = m[1] = 0;
        float gross = 0, n = 0, third = 0;
        CalcAreaNet(m.data(), lo, hi, &gross, &n, &third);
        return int32_t(std::trunc(net ? n : gross));
    }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(TrendWindow, MeasuresThreeStepsInEveryModeWithDataAndStepFiles)
{
    StartConnected();
    struct Case { char Clear; int Mode; };
    for (const Case c : {Case{'1', 0}, Case{'1', 1}, Case{'0', 0}, Case{'0', 1}}) {
        SCOPED_TRACE(std::string("clear ") + c.Clear + " mode " + std::to_string(c.Mode));
        SetPlan(c.Clear, c.Mode, 3);
        frmTrend->tbtnRUNClick();
        ASSERT_TRUE(frmTrend->Measuring);
        EXPECT_FALSE(MainForm->DataTimer.isActive());
        EXPECT_FALSE(frmTrend->tbtnParam->isEnabled());
        EXPECT_FALSE(frmTrend->MesureParameter1->isEnabled());
        EXPECT_TRUE(frmTrend->tbtnSTOP->isEnabled());
        const auto memories = Drive(3);
        ASSERT_EQ(memories.size(), 3u);
        EXPECT_FALSE(frmTrend->Measuring);
        EXPECT_TRUE(MainForm->DataTimer.isActive());
        EXPECT_TRUE(frmTrend->tbtnRUN->isEnabled());

        QByteArray expected = "<ROI>\r\n01,0020 - 0300\r\n02,0301 - 0500\r\nNo.,1,2\r\n";
        std::array<int32_t, 2> prev{};
        for (int s = 0; s < 3; ++s) {
            QString line = QString::asprintf("%04d", s);
            for (int r = 0; r < 2; ++r) {
                const int lo = r == 0 ? 20 : 301, hi = r == 0 ? 300 : 500;
                const int32_t a = Area(memories[std::size_t(s)], lo, hi, c.Mode == 0);
                const int32_t v = (c.Clear == '0' && c.Mode == 0) ? a - prev[std::size_t(r)] : a;
                prev[std::size_t(r)] = a;
                line += QString::asprintf(",%d", v);
                EXPECT_EQ(frmTrend->RoiMcsSeries[0][std::size_t(r)][std::size_t(s)], v);
            }
            expected += line.toLatin1() + "\r\n";
        }
        const QByteArray data = Read(Dir.filePath("run.RMC"));
        EXPECT_TRUE(data.endsWith(expected)) << data.toStdString();
        EXPECT_TRUE(data.contains(c.Mode == 0 ? "Data mode:NET\r\n" : "Data mode:GROSS\r\n"));
        EXPECT_TRUE(data.contains("Preset:1 , Measure of number:3 , "));
        EXPECT_EQ(Read(Dir.filePath("roimcs01.tmp")), data);
        // Step 2's spectrum file: the page header (short block, 512 channels) and the step's counts.
        const QByteArray step = Read(Dir.filePath("run0002.dat"));
        ASSERT_EQ(step.size(), 1024 + 512 * 4);
        const auto spc = hal::ReadSpcFile(Dir.filePath("run0002.dat"), hal::SlotSettings{}, "Orvane");
        ASSERT_EQ(spc.Status, hal::SpcReadStatus::Ok) << spc.Reason;
        EXPECT_EQ(spc.Layout, hal::SpcLayout::ShortBlock);
        EXPECT_EQ(spc.Channels, 512);
        EXPECT_EQ(spc.Settings.RealTime, c.Clear == '0' ? 2 : 1); // times from the status reply
        for (int ch = 2; ch < 512; ++ch)
            ASSERT_EQ(spc.Counts[std::size_t(ch)], memories[1][std::size_t(ch)]) << ch;
        EXPECT_EQ(spc.Counts[0], 0);
    }
}

// Models 2 and 3 acquire 4096 channels that the link shifts and compresses to the memory size;
// model 1 acquires at the memory size. Either way the run measures the spectrum the main window
// shows: the preset carries the memory size, the step files hold it, and the recorded area of a
// ROI on a peak is the NET the readout and the ROI report give for the same spectrum.
class TrendModels : public TrendWindow, public ::testing::WithParamInterface<std::tuple<mcasim::Model, int>> {
};

TEST_P(TrendModels, ARunMeasuresTheDisplayedMemoryOfEveryModel)
{
    const auto [model, channels] = GetParam();
    // The simulator's strongest line lies at 600 of 4096 channels.
    const int lo = 560 * channels / 4096, hi = 660 * channels / 4096;
    CopyLanguageFile();
    WriteInf(model, '1', [&](hal::SlotSettings &s) {
        s.PhaChannels = uint16_t(channels);
        s.ReadInterval = 2;
        s.RefreshInterval = 20;
        s.RoiLow[1] = int16_t(lo);
        s.RoiHigh[1] = int16_t(hi);
    });
    StartForms(int(model));
    ASSERT_EQ(ComData->Connected, 1);
    ASSERT_EQ(ComData->ZeroGainMode, model == mcasim::Model::Quorra ? 0 : 1);
    ComData->Slots[1].RoiLow[1] = int16_t(lo);
    ComData->Slots[1].RoiHigh[1] = int16_t(hi);
    ComData->Slots[1].CurrentRoi = 1;
    MainForm->Action("DispROIMCS")->trigger();
    ASSERT_TRUE(frmTrend->isVisible());
    SetPlan('1', 0, 1);
    hal::SetText(frmTrend->Pages[0].FileName, "run.asc");
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    Drive(1);
    ASSERT_TRUE(WaitFor([] { return !frmTrend->Measuring; }));
    ASSERT_TRUE(WaitFor([] { return ComData->FileWriter().Pending() == 0; }));
    // The memory size went out with the preset ("M"; code 32 is the full-resolution acquisition).
    std::string memoryCommand;
    for (const auto &d : Sim.Log(Inst))
        if (d.Bytes.rfind("$M", 0) == 0)
            memoryCommand = d.Bytes;
    EXPECT_EQ(memoryCommand, model == mcasim::Model::Quorra ? "$M" + std::to_string(channels / 128) + ";" : "$M32;");

    const QByteArray data = Read(Dir.filePath("run.RMC"));
    const int lineAt = data.lastIndexOf("0000,");
    ASSERT_GE(lineAt, 0) << data.toStdString();
    const int recorded = data.mid(lineAt + 5).trimmed().toInt();
    EXPECT_GT(recorded, 100); // the peak, not the background

    // The main window reads the instrument again after the run; its memory holds the step.
    double gross = 0;
    EXPECT_TRUE(WaitFor([&] { return int(std::trunc(MainForm->RoiNetArea(1, gross))) == recorded; }))
        << MainForm->RoiNetArea(1, gross);
    hal::TRecordingSink sink;
    hal::TPrintPage page;
    page.SetupPrintPage(sink);
    page.BeginDocument(sink);
    TReportSource src{1, ComData->Spectra[1].data(), &ComData->Slots[1], 0, QString(), {}};
    ASSERT_TRUE(PrintROIPage(page, src, 1, 1));
    QString roiLine;
    for (const QString &l : sink.Lines(93)) // 8-point lines at 600 dpi
        if (l.contains(QStringLiteral("ROI No.")))
            roiLine = l;
    EXPECT_EQ(roiLine.mid(roiLine.indexOf(QStringLiteral("Net:")) + 4).trimmed().toInt(), recorded)
        << roiLine.toStdString();

    const QByteArray step = Read(Dir.filePath("run0001.asc"));
    EXPECT_TRUE(step.contains(QByteArray("End ch,") + QByteArray::number(channels - 1) + "\r\n"))
        << step.left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Memories, TrendModels,
                         ::testing::Combine(::testing::Values(mcasim::Model::Quorra, mcasim::Model::Quissa,
                                                              mcasim::Model::QuissaMcs),
                                            ::testing::Values(1024, 4096)));

TEST_F(TrendWindow, StopMidRunKeepsTheTemporaryFileAndResumesTheMainWindow)
{
    StartConnected();
    SetPlan('1', 1, 3);
    QFile::remove(Dir.filePath("run.RMC"));
    frmTrend->tbtnRUNClick();
    // A second RUN, or a close, is refused while measuring.
    frmTrend->tbtnRUNClick();
    EXPECT_EQ(Prompter.Asked.back().Title, "Other tasks are measuring.");
    EXPECT_FALSE(frmTrend->FormCloseQuery());
    Drive(1);
    ASSERT_TRUE(frmTrend->Measuring);
    Prompter.PushButton(win::BtnNo);
    frmTrend->tbtnSTOPClick();
    EXPECT_FALSE(frmTrend->Measuring);
    EXPECT_EQ(Prompter.Asked.back().Title, QStringLiteral("Save data")); // the English interface asks in English
    EXPECT_FALSE(QFile::exists(Dir.filePath("run.RMC")));
    EXPECT_TRUE(Read(Dir.filePath("roimcs01.tmp")).contains("No.,1,2\r\n0000,"));
    EXPECT_FALSE(Read(Dir.filePath("roimcs01.tmp")).contains("0001,"));
    EXPECT_TRUE(MainForm->DataTimer.isActive());
    EXPECT_TRUE(WaitFor([this] { return !Sim.State(Inst).Acquiring; })); // stopped from the link thread
}

TEST_F(TrendWindow, ARunTicksEvery30MsAndItsStepTextFilesCarryTheStepsStartAndPreset)
{
    StartConnected();
    SetPlan('1', 1, 3);
    hal::TrendPageRecord &p = frmTrend->Pages[0];
    p.TickInterval = 100000; // 10 s: the worker's interval after the run
    hal::SetText(p.FileName, "run.asc");
    // The live slot's record still holds an earlier acquisition's start and preset.
    hal::SlotSettings &live = ComData->Slots[1];
    live.StartYear = 2001;
    live.PresetTime = 999;
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    EXPECT_EQ(frmTrend->Worker.interval(), 30);
    Drive(1);
    ASSERT_TRUE(frmTrend->Measuring);
    ASSERT_TRUE(WaitFor([] { return ComData->FileWriter().Pending() == 0; })); // the step's file is written
    const QByteArray step = Read(Dir.filePath("run0001.asc"));
    EXPECT_FALSE(step.contains("2001/")) << step.left(300).toStdString();
    EXPECT_TRUE(step.contains(",Preset time,1,")) << step.left(300).toStdString();
    Prompter.PushButton(win::BtnNo);
    frmTrend->tbtnSTOPClick();
    EXPECT_EQ(frmTrend->Worker.interval(), 10000);
}

// The main window shows the start of the step its live slot holds, during the run and after it:
// the date the ROI report prints.
TEST_F(TrendWindow, TheMainWindowsStartDateIsTheStepsStart)
{
    StartConnected();
    ASSERT_EQ(ComData->CurSlot, 1);
    auto *shown = MainForm->findChild<QLabel *>(QStringLiteral("lblStartTime"));
    ASSERT_TRUE(shown);
    SetPlan('1', 1, 2);
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    Drive(2);
    ASSERT_FALSE(frmTrend->Measuring);
    const hal::SlotSettings &live = ComData->Slots[1];
    ASSERT_GE(live.StartYear, 2000);
    const QString start = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", live.StartYear, live.StartMonth,
                                            live.StartDay, live.StartHour, live.StartMinute, live.StartSecond);
    EXPECT_EQ(shown->text(), start);
    hal::TRecordingSink sink;
    MainForm->ReportSink = &sink;
    MainForm->PrintROIData(1);
    MainForm->ReportSink = nullptr;
    QStringList printed;
    for (const QString &l : sink.Lines(93))
        printed << l;
    EXPECT_EQ(printed.filter(QStringLiteral("Measure Start:  ") + start).size(), 1)
        << printed.join(u'\n').toStdString();
}

// The data file cannot be written at the end of the run: the message's caption names the
// measurement and its text says what failed and where the data is.
TEST_F(TrendWindow, ADataFileThatCannotBeWrittenIsSaidWithWhereTheDataIs)
{
    StartConnected();
    SetPlan('1', 1, 1);
    hal::SetText(frmTrend->Pages[0].SavePath, Dir.filePath("no/such/folder").toLocal8Bit().constData());
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    Drive(1);
    ASSERT_TRUE(WaitFor([] { return !frmTrend->Measuring; }));
    // The step's spectrum cannot be written there either: its warning is told when its file
    // fails, before the data file is written. Messages are shown in the order told, so it comes
    // first; whatever else a busy run may say is not looked at.
    const auto firstStarting = [this](const char *text) {
        return std::find_if(Prompter.Asked.begin(), Prompter.Asked.end(),
                            [text](const auto &q) { return q.Text.startsWith(QString::fromLatin1(text)); });
    };
    const auto bothSaid = [&] {
        return firstStarting("Can't write the data file ") != Prompter.Asked.end() &&
               firstStarting("Can't save the step spectrum ") != Prompter.Asked.end();
    };
    ASSERT_TRUE(WaitFor(bothSaid));
    const auto dataFile = firstStarting("Can't write the data file ");
    EXPECT_LT(firstStarting("Can't save the step spectrum ") - Prompter.Asked.begin(), dataFile - Prompter.Asked.begin());
    const auto asked = *dataFile;
    EXPECT_EQ(asked.Title, "ROIMCS Measure");
    EXPECT_TRUE(asked.Text.contains("roimcs01.tmp")) << asked.Text.toStdString();
}

// A step spectrum that cannot be written is warned of from the event loop, not from inside the
// file writer's outcome; the run goes on to its end.
TEST_F(TrendWindow, AStepSpectrumThatCannotBeWrittenIsWarnedOfOutsideTheWritersOutcome)
{
    StartConnected();
    SetPlan('1', 1, 2);
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("run0001.dat"))); // a folder holds the first step's name
    CompletionWatch watch;
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    Drive(2);
    ASSERT_TRUE(WaitFor([] { return !frmTrend->Measuring; }));
    ASSERT_TRUE(WaitFor([&] {
        return std::any_of(watch.Asked.begin(), watch.Asked.end(),
                           [](const auto &q) { return q.Text.startsWith(QStringLiteral("Can't save the step spectrum")); });
    }));
    EXPECT_EQ(watch.OpenedInsideCompletion, 0) << watch.LastInside.toStdString();
    EXPECT_TRUE(QFileInfo(Dir.filePath("run0002.dat")).isFile());
}

// ROIMCS.INF that cannot be written keeps "The error occurred!" and names the file and why.
TEST_F(TrendWindow, ASettingsFileThatCannotBeWrittenIsNamedWithWhy)
{
    StartConnected();
    const QString inf = Dir.filePath("ROIMCS.INF");
    ASSERT_TRUE(QFile::remove(inf));
    ASSERT_TRUE(QDir().mkpath(inf));
    Prompter.Asked.clear();
    EXPECT_EQ(frmTrend->SaveRoiMcsInf(), -2);
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Title, "Open Inf. File write");
    EXPECT_EQ(Prompter.Asked.back().Text,
              QStringLiteral("The error occurred!\n\n%1 could not be written: is a folder.\nThe file there was left as it was.")
                  .arg(inf));
}

// ROIMCS.INF that cannot be read (cut short, a FIFO or a folder in its place) is set aside as
// ROIMCS.INF.bad, the message names it and why, and the defaults written in its place do not
// destroy the user's settings.
TEST_F(TrendWindow, ASettingsFileThatCannotBeReadIsSetAsideNamedWithWhy)
{
    StartConnected();
    const QString inf = Dir.filePath("ROIMCS.INF");
    const QString bad = inf + QStringLiteral(".bad");
    frmTrend->Pages[0].Preset = 2;
    frmTrend->Pages[0].Count = 3;
    hal::SetText(frmTrend->Pages[0].FileName, "mine.RMC");
    const auto image = hal::EncodeTrendRecord(frmTrend->Pages[0]);
    const QByteArray cut(reinterpret_cast<const char *>(image.data()), 1000);
    const struct {
        const char *What;
        std::function<void()> Make;
        const char *Why;
        bool KeptAsAFile;
    } cases[] = {
        {"cut to 1000 bytes", [&] { ASSERT_TRUE(hal::SaveFileReplacing(inf, cut)); }, "it holds 1000 of its 1024 bytes",
         true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(inf).constData(), 0600), 0); },
         "it cannot be opened (is not a regular file)", false},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(inf)); }, "it cannot be opened (is a folder)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(inf);
        c.Make();
        frmTrend->Pages[0] = hal::TrendDefaults(hal::SettingsSignature);
        Prompter.Asked.clear();
        EXPECT_EQ(frmTrend->LoadRoiMcsInf(), 0);
        ASSERT_EQ(Prompter.Asked.size(), 1u);
        EXPECT_EQ(Prompter.Asked[0].Title, "Open Inf. File load");
        EXPECT_EQ(Prompter.Asked[0].Text,
                  QStringLiteral("The error occurred!\n\n%1 could not be read: %2.\nIt was moved to %3. The program "
                                 "starts with the default settings.")
                      .arg(inf, QString::fromLatin1(c.Why), bad));
        EXPECT_TRUE(QFileInfo::exists(bad));
        if (c.KeptAsAFile) {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), cut);
        }
        EXPECT_EQ(QFileInfo(inf).size(), 1024);
        EXPECT_TRUE(QFileInfo(inf).isFile());
        QFile::remove(bad);
        QDir().rmdir(bad);
    }
}

// The title names the refusal, the text says what to correct, in the interface's language.
TEST_F(TrendWindow, RunRefusesSettingsOutOfRange)
{
    StartConnected();
    SetPlan('1', 1, 3);
    frmTrend->Pages[0].Count = 0;
    frmTrend->tbtnRUNClick();
    EXPECT_FALSE(frmTrend->Measuring);
    EXPECT_EQ(Prompter.Asked.back().Title, "Measure Start error");
    EXPECT_EQ(Prompter.Asked.back().Text, "The preset (1 - 65000), the number of measurements (1 - 8192) or the stop "
                                          "mode is out of range: correct them with Measure Parameter.");
}

TEST_F(TrendWindow, RunRefusesSettingsOutOfRangeInJapanese)
{
    StartConnected("HALMNJPN.LNG");
    SetPlan('1', 1, 3);
    frmTrend->Pages[0].Preset = 0;
    frmTrend->tbtnRUNClick();
    EXPECT_FALSE(frmTrend->Measuring);
    EXPECT_EQ(Prompter.Asked.back().Title, "Measure Start error");
    EXPECT_EQ(Prompter.Asked.back().Text,
              QString::fromUtf8("プリセット (1 - 65000)、測定回数 (1 - 8192) または停止モードが範囲外です。測定パラメータで直してください。"));
}

TEST_F(TrendWindow, SetupDialogCommitsClampedValuesAndRewritesTheSettingsFile)
{
    StartConnected();
    QFile::remove(Dir.filePath("ROIMCS.INF"));
    win::ScriptedPrompter::Answer a;
    a.Result = QDialog::Accepted;
    a.Fill = [](QDialog &d) {
        auto &dlg = dynamic_cast<TfrmSetROIMCS &>(d);
        EXPECT_TRUE(dlg.rgrpMDataClear[1]->isChecked()); // Clear, whatever was stored
        dlg.rgrpMDataClear[0]->click();                  // Continue cannot be chosen
        EXPECT_TRUE(dlg.rgrpMDataClear[1]->isChecked());
        testsupport::TypeInto(dlg.edtPSet, "70000");
        EXPECT_EQ(dlg.edtPSet->text(), "65000");
        dlg.edtMeasCnt->clear();                         // empty: keeps the stored count
        dlg.edtFName->setText("abcdefghijklmnopqrst.asc");
        dlg.TUnitComb->setCurrentIndex(2);
        dlg.OKBtn->click();
    };
    Prompter.Push(a);
    frmTrend->Pages[0].Count = 9000; // out of range in the record: committed within 1..8192
    frmTrend->MesureParameter();
    const hal::TrendPageRecord &p = frmTrend->Pages[0];
    EXPECT_EQ(p.Preset, 65000);
    EXPECT_EQ(p.Count, 8192);
    EXPECT_EQ(p.ClearMode, '1');
    EXPECT_EQ(p.TimeUnit, 2);
    EXPECT_EQ(hal::GetText(p.FileName), "abcdefghijklmno");
    EXPECT_EQ(frmTrend->ViewStart, 0);
    EXPECT_EQ(frmTrend->ViewWidth, p.Points);
    EXPECT_EQ(QFileInfo(Dir.filePath("ROIMCS.INF")).size(), 1024);
}

TEST_F(TrendWindow, DataFileLoadsIntoTheMemPage)
{
    StartConnected();
    const QByteArray file("ROIMCS DATA\r\nStart:2026/01/02 03:04:05\r\nPreset:5 , Measure of number:999 , "
                          "Data mode:net\r\n<ROI>\r\n03,0010 - 0020\r\n07,0030 - 0040\r\nNo.,3,7\r\n"
                          "0000,5,6\r\n0001,7,8\n");
    QFile f(Dir.filePath("in.RMC"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    frmTrend->RoiMcsSeries[1][0][5] = 99; // a former series is cleared first
    win::ScriptedPrompter::Answer open;
    open.Text = Dir.filePath("in.RMC");
    Prompter.Push(open);
    frmTrend->FileRead1Click();
    EXPECT_EQ(frmTrend->CurrentPage, 1);
    const hal::TrendPageRecord &m = frmTrend->Pages[1];
    EXPECT_EQ(m.RoiMode, 1);
    EXPECT_EQ(m.Count, 2);
    EXPECT_EQ(m.RoiLow[2], 30);
    EXPECT_EQ(m.RoiHigh[2], 40);
    EXPECT_EQ(frmTrend->RoiMcsSeries[1][1][1], 8);
    EXPECT_EQ(frmTrend->RoiMcsSeries[1][0][5], 0);
    EXPECT_EQ(frmTrend->RoiHasData[1][1], 1);
    EXPECT_EQ(frmTrend->RoiHasData[1][2], 0);
    // The MEM page is drawn in the memory slots' colours: background, grid and the ROI traces.
    const hal::SlotSettings &live = ComData->Slots[1];
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m.Colors[std::size_t(i)], live.ColorIndex[std::size_t(i)]) << i;
    EXPECT_EQ(m.RoiColor[2], live.RoiColor[2]);
    const QImage picture = frmTrend->Picture();
    ASSERT_FALSE(picture.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GE(colours.size(), 3u); // not one solid colour
    EXPECT_TRUE(colours.count(QRgb(0xFF000000u | uint32_t(ComData->Palette[std::size_t(live.ColorIndex[6])]))));
    // Saving the MEM page writes its own series back.
    win::ScriptedPrompter::Answer save;
    save.Text = Dir.filePath("out");
    Prompter.Push(save);
    frmTrend->FileWrite1Click();
    EXPECT_TRUE(Read(Dir.filePath("out.RMC")).endsWith("No.,1,2\r\n0000,5,6\r\n0001,7,8\r\n"));
}

TEST_F(TrendWindow, RoiFileCommandsAndColourDialogFeedTheWindow)
{
    StartConnected();
    ComData->CurSlot = 1;
    ComData->Slots[1].RoiLow[9] = 5;
    ComData->Slots[1].RoiHigh[9] = 9;
    win::ScriptedPrompter::Answer save;
    save.Text = Dir.filePath("set1");
    Prompter.Push(save);
    MainForm->Action("ROIWrite1")->trigger();
    EXPECT_EQ(QFileInfo(Dir.filePath("set1.roi")).size(), 600);

    ComData->Slots[1].RoiHigh[9] = 0;
    frmTrend->RoiShown[0].fill(0);
    win::ScriptedPrompter::Answer open;
    open.Text = Dir.filePath("set1.roi");
    Prompter.Push(open);
    MainForm->Action("ROIRead1")->trigger();
    EXPECT_EQ(ComData->Slots[1].RoiHigh[9], 9);
    EXPECT_EQ(frmTrend->Pages[0].RoiHigh[9], 9);
    EXPECT_EQ(frmTrend->CheckListBox1->item(15)->checkState(), Qt::Checked);
    EXPECT_EQ(ComData->Slots[1].RoiDisplay, 1);

    ComData->Slots[1].CurrentRoi = 2;
    win::ScriptedPrompter::Answer colour;
    colour.Result = QDialog::Accepted;
    colour.Fill = [](QDialog &d) {
        auto &dlg = dynamic_cast<TChngRoiColDlg &>(d);
        dlg.LabelClick(6); // white
        dlg.OKBtn->click();
    };
    Prompter.Push(colour);
    MainForm->Action("ROIAttr1")->trigger();
    EXPECT_EQ(ComData->Slots[1].RoiColor[2], 6);
    EXPECT_EQ(ComData->McaSetup.RoiColor[2], 6);
    EXPECT_EQ(frmTrend->Pages[0].RoiColor[2], 6);
    EXPECT_EQ(frmTrend->Pages[1].RoiColor[2], 6);
}

TEST_F(TrendWindow, ViewRangeCursorAndAutomaticScale)
{
    StartConnected();
    hal::TrendPageRecord &p = frmTrend->Pages[0];
    p.Points = 64;
    frmTrend->InitTrendView();
    for (int i = 0; i < 5; ++i)
        frmTrend->PlotControl(4);
    EXPECT_EQ(frmTrend->ViewWidth, 16); // expanding stops at 16 steps
    for (int i = 0; i < 5; ++i)
        frmTrend->PlotControl(5);
    EXPECT_EQ(frmTrend->ViewWidth, 64); // compressing stops at the whole series
    frmTrend->FormKeyPress(QLatin1Char('<'));
    EXPECT_EQ(frmTrend->CursorStep, 24);
    frmTrend->MoveTrendCursorRight(1000);
    EXPECT_EQ(frmTrend->CursorStep, 63);

    // Linear automatic scale: a value above the top raises the full scale until it fits.
    frmTrend->PlotControl(1);
    ASSERT_EQ(frmTrend->Linear, 1);
    EXPECT_EQ(p.AutoScale, 1);
    frmTrend->RoiHasData[0][0] = frmTrend->RoiShown[0][0] = 1;
    frmTrend->RoiMcsSeries[0][0][10] = 1000;
    frmTrend->RedrawTrend();
    EXPECT_EQ(frmTrend->VfsIndex, 21); // from 50 up to the first full scale that holds 1000: "1K"
    frmTrend->RoiMcsSeries[0][0][10] = 0;
}

TEST_F(TrendWindow, ShowingTheWindowTakesTheDisplayedSlotsRois)
{
    StartConnected();
    ComData->Slots[0].RoiLow.fill(0);
    ComData->Slots[0].RoiHigh.fill(0);
    ComData->Slots[0].RoiLow[3] = 40;
    ComData->Slots[0].RoiHigh[3] = 60;
    ComData->Slots[0].RoiColor[3] = 5;
    ComData->Slots[0].RoiHigh[4] = 30; // from channel 0
    MainForm->SelectSPC(0);
    MainForm->Action("DispROIMCS")->trigger();
    const hal::TrendPageRecord &p = frmTrend->Pages[0];
    EXPECT_EQ(p.RoiLow[3], 40);
    EXPECT_EQ(p.RoiHigh[3], 60);
    EXPECT_EQ(p.RoiColor[3], 5);
    EXPECT_EQ(p.RoiLow[1], 0); // the live slot's ROI 1 is not taken
    EXPECT_EQ(ComData->Slots[1].RoiLow[1], 20);
    EXPECT_EQ(frmTrend->RoiShown[0][2], 1);
    EXPECT_EQ(frmTrend->RoiShown[0][3], 1);
    EXPECT_EQ(frmTrend->RoiShown[0][0], 0);
}

} // namespace
