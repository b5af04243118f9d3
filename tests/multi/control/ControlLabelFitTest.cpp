// ControlLabelFitTest.cpp - every window of the controller at its default size (the status panel
// with rows as wide as they get, and its dialogs), at 96 and 144 dpi
// (the application font scaled as a 144 dpi screen scales it), in English (the default font under
// an English locale) and in Japanese (the Japanese font the set-up installs as the application
// font, under a Japanese locale), on the offscreen platform: no label, button or group title is
// cut.
#include "ControlFixture.h"

#include "JobconUnit.h"
#include "ChngVColUnit.h"
#include "HlpPthUnit.h"
#include "LabelFit.h"
#include "Main.h"
#include "NatChUnit.h"
#include "NetCheckUnit.h"
#include "StatusUnit.h"
#include "OutPUnit.h"
#include "SetCmntUnit.h"
#include "SetCommentUnit.h"
#include "SpcCanvas.h"
#include "WorkMainUnit.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QLocale>
#include <QAction>
#include <QMenuBar>
#include <QStatusBar>

using namespace halmulti;

namespace {

struct FitCase {
    int Dpi;
    bool Japanese;
};

class ControlLabelFit : public ControlFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    QFont OldFont;
    QLocale OldLocale;

    void SetUp() override
    {
        ControlFixture::SetUp();
        OldFont = QApplication::font();
        QFont f = OldFont;
        if (GetParam().Japanese) {
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
            f = QFont(QStringLiteral("IPAGothic"));
            ASSERT_EQ(QFontInfo(f).family(), "IPAGothic") << "the set-up installs fonts-ipafont-gothic";
        } else {
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        f.setPointSizeF(OldFont.pointSizeF() * GetParam().Dpi / 96.0);
        QApplication::setFont(f);
    }
    void TearDown() override
    {
        ControlFixture::TearDown();
        QApplication::setFont(OldFont);
        QLocale::setDefault(OldLocale);
    }

    // With HAL_LABELFIT_SHOTS naming a folder, each checked window is saved there as a PNG to be
    // looked at (glyphs, overlaps, colours: what no measure finds).
    static void Snapshot(QWidget &window, const QString &name)
    {
        const QByteArray dir = qgetenv("HAL_LABELFIT_SHOTS");
        if (dir.isEmpty())
            return;
        window.grab().save(QStringLiteral("%1/multi_%2_%3_%4.png")
                               .arg(QString::fromLocal8Bit(dir), GetParam().Japanese ? QStringLiteral("ja") : QStringLiteral("en"))
                               .arg(GetParam().Dpi)
                               .arg(name));
    }

    static QStringList CheckShown(QWidget &window, const QString &name)
    {
        QApplication::processEvents();
        const QStringList cut = labelfit::TextsThatDoNotFit(&window);
        Snapshot(window, name);
        return cut;
    }
};

TEST_P(ControlLabelFit, EveryWindowShowsItsTextsWhole)
{
    StartForms();
    QApplication::processEvents();
    if (GetParam().Dpi == 96 && !GetParam().Japanese) {
        EXPECT_EQ(frmMain->centralWidget()->width(), 146);
    }
    const QStringList mainCut = CheckShown(*frmMain, QStringLiteral("control"));
    EXPECT_TRUE(mainCut.isEmpty()) << "control window: " << mainCut.join(QStringLiteral("\n")).toStdString();
    // The menu bar shows its three menus on one line above the buttons.
    EXPECT_EQ(frmMain->menuBar()->height(), frmMain->menuBar()->sizeHint().height());

    frmNetCheck->show();
    const QStringList netCut = CheckShown(*frmNetCheck, QStringLiteral("netcheck"));
    EXPECT_TRUE(netCut.isEmpty()) << "check connect: " << netCut.join(QStringLiteral("\n")).toStdString();
    frmNetCheck->hide();

    ComData->LinkVersionText = QStringLiteral("VODOZID");
    ComData->PingVersionText = QStringLiteral("Sondar 1.00 ICMP echo");
    QStringList aboutCut;
    bool seen = false;
    win::ScriptedPrompter::Answer a;
    a.Fill = [&](QDialog &box) {
        seen = true;
        box.show();
        aboutCut = CheckShown(box, QStringLiteral("about"));
        box.hide();
    };
    Prompter.Push(a);
    frmMain->AboutClick();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(aboutCut.isEmpty()) << "about box: " << aboutCut.join(QStringLiteral("\n")).toStdString();

    // The work window on 1..8 and on 9..16, its addresses as long as they get.
    for (int slot = 1; slot <= 16; ++slot) {
        hal::SetText(ComData->Slots[std::size_t(slot)].IpAddress, "127.0.0." + std::to_string(slot + 100));
        ComData->ConnRecords[std::size_t(slot)].Reconnect = '1';
    }
    hal::SetText(ComData->ConnRecords[1].FileComment, "kivo:");
    ComData->Slots[1].Mode = 1;
    frmMain->DispMonitor1to81->trigger();
    ASSERT_NE(frmMain->WorkWindow(), nullptr);
    const QStringList workCut = CheckShown(*frmMain->WorkWindow(), QStringLiteral("work1-8"));
    EXPECT_TRUE(workCut.isEmpty()) << "work window 1..8: " << workCut.join(QStringLiteral("\n")).toStdString();
    frmMain->DispMonitor9to161->trigger();
    const QStringList work9Cut = CheckShown(*frmMain->WorkWindow(), QStringLiteral("work9-16"));
    EXPECT_TRUE(work9Cut.isEmpty()) << "work window 9..16: " << work9Cut.join(QStringLiteral("\n")).toStdString();
    frmMain->WorkWindow()->close();

    frmMain->Jobcon1->trigger();
    const QStringList jobconCut = CheckShown(*frmJobcon, QStringLiteral("jobcon"));
    EXPECT_TRUE(jobconCut.isEmpty()) << "job window: " << jobconCut.join(QStringLiteral("\n")).toStdString();
    frmJobcon->close();
}

TEST_P(ControlLabelFit, AFailedConnectToTheLongestAddressShowsWholeInTheStatusBar)
{
    // The limited broadcast address is refused before anything is sent.
    AddInstrument(1, mcasim::Model::Quorra, 1,
                  [](hal::SlotSettings &s) { hal::SetText(s.IpAddress, "255.255.255.255"); });
    WriteControllerInf({});
    StartForms();
    Prompter.PushButton(win::BtnOk);
    DoubleClickLamp(1);
    QStatusBar *bar = frmMain->StatusBar1;
    const QString shown = bar->currentMessage();
    ASSERT_EQ(shown, " Failed:255.255.255.255");
    Snapshot(*frmMain, QStringLiteral("failed"));
    // The bar draws its message from 6 pixels in to 12 short of its right edge.
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->width() - 18)
        << QFontInfo(bar->font()).family().toStdString() << " " << QFontInfo(bar->font()).pixelSize() << " px in "
        << bar->width();
    EXPECT_GE(QFontInfo(bar->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize() * 6 / 10);
}

TEST_P(ControlLabelFit, StatusPanelAndItsDialogsShowTheirTextsWhole)
{
    StartForms();
    // Rows as wide as they get: PHA and MCS instruments with long presets, times and dates.
    for (int slot = 1; slot <= 16; ++slot) {
        hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
        if (slot == 16)
            continue; // one instrument not connected
        s.LinkActive = '1';
        s.Mode = int16_t(slot % 3 == 0 ? 2 : 1);
        s.McsKind = int16_t(slot % 3);
        s.McsDwellUnit = int16_t(slot % 8);
        s.PhaTimeUnit = int16_t(slot % 4);
        s.StopMode = int16_t(slot % 2);
        s.PresetTime = slot == 1 ? 10'000'000 : 1000;
        s.PresetSweeps = 1'000'000'000;
        s.PhaChannels = s.McsChannels = 8192;
        s.Lld = -32768;
        s.Uld = 4095;
        s.Zero = 511;
        s.Running = int16_t(slot % 2);
        s.LiveTime = s.RealTime = 999'999'999;
        s.StartYear = 2026;
        s.StartMonth = 12;
        s.StartDay = 28;
        s.StartHour = 23;
        s.StartMinute = s.StartSecond = 58;
        frmMain->DeadTimes[std::size_t(slot)] = 100;
    }
    frmMain->DispStatusPanel1Click();
    for (int slot = 1; slot <= 16; ++slot)
        frmMain->RefreshStatusTimes(slot);
    ASSERT_TRUE(frmStatusPanel->isVisible());
    const QStringList panelCut = CheckShown(*frmStatusPanel, QStringLiteral("statuspanel"));
    EXPECT_TRUE(panelCut.isEmpty()) << "status panel: " << panelCut.join(QStringLiteral("\n")).toStdString();
    if (GetParam().Dpi == 96 && !GetParam().Japanese) {
        EXPECT_GE(frmStatusPanel->centralWidget()->width(), 716);
        EXPECT_EQ(frmStatusPanel->centralWidget()->height(), 315);
    }

    // The interval dialog from the panel's menu and the traffic dialog from Shift+F12.
    const auto check = [this](const char *name, QStringList &cut, bool &seen) {
        win::ScriptedPrompter::Answer a;
        a.Fill = [&cut, &seen, name](QDialog &box) {
            seen = true;
            box.show();
            cut = CheckShown(box, QString::fromLatin1(name));
            box.hide();
        };
        Prompter.Push(a);
    };
    QStringList intervalCut, traficCut;
    bool intervalSeen = false, traficSeen = false;
    check("refreshinterval", intervalCut, intervalSeen);
    frmStatusPanel->RefInterval1Click();
    check("nettrafic", traficCut, traficSeen);
    frmMain->FormKeyUp(Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_TRUE(intervalSeen && traficSeen);
    EXPECT_TRUE(intervalCut.isEmpty()) << "interval: " << intervalCut.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(traficCut.isEmpty()) << "net trafic: " << traficCut.join(QStringLiteral("\n")).toStdString();
}

TEST_P(ControlLabelFit, SpectrumWindowShowsItsTextsWhole)
{
    StartForms();
    TComData &d = *ComData;
    d.CurSlot = 1;
    struct View {
        int Mode;
        int VerticalScale; // 99 logarithmic
        const char *Name;
    };
    for (const View v : {View{1, 0, "spectrum_pha_linear"}, View{1, 99, "spectrum_pha_log"},
                         View{2, 0, "spectrum_mcs_linear"}, View{2, 99, "spectrum_mcs_log"}}) {
        hal::SlotSettings &s = d.Slots[1];
        s.Mode = int16_t(v.Mode);
        s.PhaChannels = 8192;
        s.McsChannels = 8192;
        s.LiveTime = 99999999;
        s.RealTime = 99999999;
        s.PresetTime = 99999;
        s.PresetSweeps = 99999;
        d.Slots[0].VerticalScale = int16_t(v.VerticalScale);
        for (int c = 0; c < 8192; ++c)
            d.Spectra[1][std::size_t(c)] = 1000000 + c;
        MainForm->LoadSlotView(1);
        MainForm->show();
        MainForm->RefreshSpectrumView();
        MainForm->RefreshSpectrumView();
        const QStringList cut = CheckShown(*MainForm, QString::fromLatin1(v.Name)) +
                                labelfit::ButtonsWithoutMargins(MainForm);
        EXPECT_TRUE(cut.isEmpty()) << v.Name << ": " << cut.join(QStringLiteral("\n")).toStdString();
        MainForm->hide();
    }
}

// The spectrum window and the work window at their least sizes, with values as long as they get
// (an MCS instrument of 8192 channels, eight-digit presets, times and counts, the longest address):
// no text is cut or overprinted, the control panel is not squashed, and the times readout drawn on
// the plot keeps clear of the full-scale readout and inside the plot.
TEST_P(ControlLabelFit, SpectrumAndWorkWindowsShowTheirTextsWholeAtTheirLeastSizes)
{
    StartForms();
    TComData &d = *ComData;
    for (int slot = 1; slot <= 16; ++slot) {
        hal::SlotSettings &s = d.Slots[std::size_t(slot)];
        hal::SetText(s.IpAddress, "255.255.255.255");
        d.ConnRecords[std::size_t(slot)].Reconnect = '1';
        s.Mode = 2;
        s.McsKind = 1;
        s.McsChannels = 8192;
        s.PresetSweeps = 99999999;
        s.McsDwellUnit = 1;
        s.LiveTime = s.RealTime = 99999999;
        s.StopMode = 0;
        s.EnergyA = 0, s.EnergyB = 12.0f, s.EnergyC = 0; // 98292.00 at the last channel
        d.Spectra[std::size_t(slot)].fill(99999999);
    }
    d.CurSlot = 16;
    const auto shown = [](QWidget &window, const QString &name) {
        window.resize(1, 1); // held at the least size
        QApplication::processEvents();
        EXPECT_EQ(window.size(), window.minimumSize()) << name.toStdString();
        return CheckShown(window, name) + labelfit::TextsThatOverlap(&window) + labelfit::FramesThatDoNotFit(&window) +
               labelfit::ButtonsWithoutMargins(&window);
    };

    frmMain->DispMonitor9to161->trigger();
    TfrmWorkMain *work = frmMain->WorkWindow();
    ASSERT_NE(work, nullptr);
    work->FillWorkHeader();
    const QStringList workCut = shown(*work, QStringLiteral("work_least"));
    EXPECT_TRUE(workCut.isEmpty()) << "work window: " << workCut.join(QStringLiteral("\n")).toStdString();

    d.Slots[0].VerticalScale = 0; // linear, the automatic full scale on: "VFS : 50(AUTO)"
    d.Slots[0].AutoScale = 1;
    MainForm->LoadSlotView(16);
    MainForm->show();
    const QStringList spectrumCut = shown(*MainForm, QStringLiteral("spectrum_least"));
    for (int i = 0; i < 2; ++i)
        MainForm->RefreshSpectrumView();
    CheckShown(*MainForm, QStringLiteral("spectrum_least"));
    EXPECT_TRUE(spectrumCut.isEmpty()) << "spectrum window: " << spectrumCut.join(QStringLiteral("\n")).toStdString();
    // The readouts drawn on the plot, in cells of the plot's fixed font: the longest full-scale
    // text "VFS : 20M(AUTO)" at x 10, the times' labels at x0 - 50 and their values ("%8ld" and
    // three blanks) at x0 - 22.
    QImage probe(64, 16, QImage::Format_RGB32);
    probe.fill(Qt::black);
    hal::TSpcCanvas canvas(probe);
    canvas.DrawText(0, 0, QStringLiteral("0"), qRgb(255, 255, 255), qRgb(255, 0, 0));
    int cell = 0;
    while (cell < probe.width() && probe.pixel(cell, 0) != qRgb(0, 0, 0))
        ++cell;
    const int x0 = MainForm->TimesX0();
    EXPECT_GE(x0 - 50, 10 + 15 * cell) << "the times readout covers the full-scale readout";
    EXPECT_LE(x0 - 22 + 11 * cell, MainForm->SPCPntBox->width()) << "the times readout runs off the plot";
    // The channel readouts lie inside the spectrum panel, under the plot.
    const QRect chn = MainForm->pnlDispChn->geometry();
    EXPECT_LE(chn.bottom(), MainForm->Panel8->height() - 1);
    EXPECT_GE(chn.top(), MainForm->SPCPntBox->geometry().bottom());
    MainForm->hide();
}

TEST_P(ControlLabelFit, EveryDialogShowsItsTextsWhole)
{
    StartForms();
    for (int slot : {1, 16}) // connected rows show their numbers and texts
        ComData->Slots[std::size_t(slot)].LinkActive = '1';
    hal::SetText(ComData->ConnRecords[16].SavePath, Dir.path().toStdString());
    auto check = [](QWidget &dialog, const QString &name) {
        dialog.show();
        const QStringList cut = CheckShown(dialog, name);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << cut.join(QStringLiteral("\n")).toStdString();
        dialog.hide();
    };
    for (int mode : {0, 1}) {
        TfrmSetComment grid(*ComData, frmMain);
        grid.PathMode = mode;
        check(grid, mode ? QStringLiteral("setpath") : QStringLiteral("setcomment"));
    }
    TfrmHelpPath help(frmMain);
    check(help, QStringLiteral("helppath"));
    hal::TSetCmntDlg comment(ComData->Slots, &ComData->CurSlot, frmMain);
    check(comment, QStringLiteral("comment"));
    hal::TChngVColDlg colours(ComData->Palette, ComData->Slots[0], hal::ViewColourOptions::Controller(), frmMain);
    check(colours, QStringLiteral("viewcolour"));
    hal::TFrmNaturalCh natural(frmMain, {.OverlapColumn = false});
    natural.ShowNaturalCh(*ComData, 1, 100, 0, 1024, 0);
    check(natural, QStringLiteral("naturalch"));
    hal::TfrmOutPDlg output(frmMain, {.OneRowList = 0, .ShowCompress = 1});
    check(output, QStringLiteral("output"));
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, ControlLabelFit,
                         ::testing::Values(FitCase{96, false}, FitCase{96, true}, FitCase{144, false},
                                           FitCase{144, true}),
                         [](const ::testing::TestParamInfo<FitCase> &param) {
                             return std::to_string(param.param.Dpi) + "dpi_" +
                                    (param.param.Japanese ? "Japanese" : "English");
                         });

} // namespace
