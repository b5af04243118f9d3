// The main window's set-up dialogs, display settings and view commands, against the simulator.
#include "EditTyping.h"
#include "MainFormFixture.h"

#include "ChngStatUnit.h"
#include "ChngVColUnit.h"
#include "CpyTextDataDlg.h"
#include "DispThread.h"
#include "McaSetupDlg.h"
#include "RefrshUnit.h"
#include "SetIPUnit.h"
#include "UiTexts.h"

#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>

using namespace halmon;

namespace {

// Fixture that starts the main window against the simulator, either from a settings file with a
// link flag (Start) or offline with an instrument that is never linked (StartOffline). Every start
// ends in Started. Tests queue dialog answers with Answer before they trigger the menu action that
// opens the dialog.
class MainSetup : public MainFormFixture {
protected:
    // Counts calls of the beep seam that Started installs; tests compare it before and after an
    // action to count the beeps that action caused.
    int Beeps = 0;

    // Shared slot settings. Start and StartOffline apply them before a test's own edit, so an edit
    // can override any of them; the 1024 PHA channels give the 1024-wide view the view test begins
    // with.
    static void Common(hal::SlotSettings &s)
    {
        s.PhaChannels = 1024;
        s.McsChannels = 2048;
        s.ReadInterval = 20;
        s.RefreshInterval = 200;
        s.VerticalScale = 0;
    }

    // Writes the settings file through WriteInf, with Common first and then the optional edit, and
    // then starts the forms.
    void Start(mcasim::Model model, char linkActive, const std::function<void(hal::SlotSettings &)> &edit = {})
    {
        CopyLanguageFile();
        // The lambda captures `edit` by reference; this is fine because WriteInf runs it before
        // Start returns.
        WriteInf(model, linkActive, [&](hal::SlotSettings &s) {
            Common(s);
            if (edit)
                edit(s);
        });
        Started(model);
    }

    // Without an instrument: the settings file alone, written again for every start.
    void StartOffline(mcasim::Model model, const std::function<void(hal::SlotSettings &)> &edit)
    {
        // The simulator instrument is added and started only on the first call. Later calls, such
        // as the four iterations of the models test, only write the settings file again and
        // restart the forms.
        if (Inst < 0) {
            CopyLanguageFile();
            mcasim::InstrumentConfig cfg;
            cfg.Address = "127.0.0.2";
            cfg.Port = 0;
            cfg.Kind = model;
            Inst = Sim.AddInstrument(cfg);
            Sim.Start();
        }
        // The settings record starts from defaults, so only Common, the model, the link flag and
        // the edit differ from them. SaveInf must return 0, as asserted.
        TComData d;
        d.SetDefaults();
        d.StartDir = Dir.path();
        Common(d.McaSetup);
        d.McaSetup.McaModel = int16_t(model);
        // The link flag is set before `edit` runs, so an edit could still turn it on.
        d.McaSetup.LinkActive = '0';
        edit(d.McaSetup);
        ASSERT_EQ(d.SaveInf(QStringLiteral("HALMON"), 1), 0);
        Started(model);
    }

    // The beep seam is installed after StartForms, so beeps during start-up are not counted. Asked
    // is cleared, so the indices tests use count only questions asked after the start.
    void Started(mcasim::Model model)
    {
        StartForms(int(model));
        ComData->Seams.Beep = [this](unsigned) { ++Beeps; };
        Prompter.Asked.clear();
    }

    // Queues an accepted run of the next modal dialog: it is shown, `fill` works on it, then OK.
    template <class Dialog> void Answer(std::function<void(Dialog &)> fill, bool ok = true)
    {
        // The prompter reports Result as the dialog's outcome. Fill drives the real widgets of
        // that dialog.
        win::ScriptedPrompter::Answer a;
        a.Result = ok ? QDialog::Accepted : QDialog::Rejected;
        a.Fill = [fill, ok](QDialog &dialog) {
            // A reference dynamic_cast throws std::bad_cast when the next modal dialog is of
            // another type, so answers queued in the wrong order fail loudly.
            auto &d = dynamic_cast<Dialog &>(dialog);
            // The dialog is shown first, so visibility checks inside `fill` (the hidden port edit,
            // for example) mean something.
            d.show();
            if (fill)
                fill(d);
            (ok ? d.OKBtn : d.CancelBtn)->click();
        };
        Prompter.Push(a);
    }

    // Text goes in as keystrokes, so the dialog's input handling decides what is shown. The
    // clamped results checked below, such as "0" shown as "1" and "9999" as "4095", come from that
    // handling.
    static void Type(QLineEdit *e, const QString &text) { testsupport::TypeInto(e, text); }
};

TEST_F(MainSetup, IpAddressIsStoredWithoutBlanksAndRefusedAbove255)
{
    // The link flag '0' leaves the window unconnected, so each later Connected check shows whether
    // the dialog started a connection.
    Start(mcasim::Model::Quenta, '0');
    ComData->Slots[1].LinkWait = 100; // not a traffic level: opens on "1: Slowest"
    // Captured so each refused entry can be shown to leave the stored address untouched.
    const std::string before = hal::GetText(ComData->McaSetup.IpAddress);

    // The first octet 256 is above 255. The blanks padding each field are what a masked entry
    // leaves behind.
    Answer<TSetIPDlg>([](TSetIPDlg &d) {
        EXPECT_EQ(d.cmbNetTrafic->currentIndex(), 0);
        EXPECT_FALSE(d.PortMaskEdit->isVisible());
        d.IPMaskEdit->setText("256.1  .1  .5  ");
    });
    MainForm->Action("IPAddress1")->trigger();
    // Two questions: the IP dialog itself and then the error box Msg(18). Nothing is stored,
    // LinkWait keeps its 100, and no connection is made.
    ASSERT_EQ(Prompter.Asked.size(), 2u);
    EXPECT_EQ(Prompter.Asked[1].Text, MainForm->Msg(18));
    EXPECT_EQ(hal::GetText(ComData->McaSetup.IpAddress), before);
    EXPECT_EQ(ComData->Slots[1].LinkWait, 100);
    EXPECT_EQ(ComData->Connected, 0);

    // The broadcast address and a multicast group name no single instrument: refused as well.
    for (const char *typed : {"255.255.255.255", "224.0  .0  .1  ", "239.255.255.255"}) {
        Answer<TSetIPDlg>([typed](TSetIPDlg &d) { d.IPMaskEdit->setText(typed); });
        MainForm->Action("IPAddress1")->trigger();
        // Dereferenced without a check because every entry in this list parses; refusal happens
        // after parsing.
        const QString shown = *ParseIpAddress(typed);
        EXPECT_EQ(Prompter.Asked.back().Title, MainForm->Msg(16));
        EXPECT_EQ(Prompter.Asked.back().Text, UiTextOf(UiText::IpNotOneHost).arg(shown));
        EXPECT_TRUE(Prompter.Asked.back().Text.startsWith(shown));
        EXPECT_EQ(hal::GetText(ComData->McaSetup.IpAddress), before);
        EXPECT_EQ(ComData->Slots[1].LinkWait, 100);
    }
    EXPECT_EQ(ComData->Connected, 0);

    // A zero address is stored but not connected to.
    Answer<TSetIPDlg>([](TSetIPDlg &d) { d.IPMaskEdit->setText("0  .0  .0  .0  "); });
    MainForm->Action("IPAddress1")->trigger();
    EXPECT_EQ(hal::GetText(ComData->Slots[1].IpAddress), "0.0.0.0");
    EXPECT_EQ(ComData->McaSetup.LinkWait, 8);
    EXPECT_EQ(ComData->Connected, 0);

    // The simulator's address typed with leading zeros: stored plainly, and connected.
    const QStringList octets = QString::fromStdString(Sim.Address(Inst)).split('.');
    // Each octet is right-justified to three digits, so octet "1" becomes "001". This checks that
    // leading zeros are dropped again on commit.
    QString typed;
    for (const QString &o : octets)
        typed += (typed.isEmpty() ? "" : ".") + o.rightJustified(3, '0');
    // Both records are set to 64 so the dialog opens on "5: Fast" and the commit keeps 64 in the
    // slot.
    ComData->McaSetup.LinkWait = ComData->Slots[1].LinkWait = 64;
    Answer<TSetIPDlg>([typed](TSetIPDlg &d) {
        EXPECT_EQ(d.cmbNetTrafic->currentText(), "5: Fast");
        d.IPMaskEdit->setText(typed);
    });
    MainForm->Action("IPAddress1")->trigger();
    EXPECT_EQ(hal::GetText(ComData->McaSetup.IpAddress), Sim.Address(Inst));
    EXPECT_EQ(ComData->Slots[1].LinkWait, 64);
    EXPECT_TRUE(WaitFor([] { return ComData->Connected == 1; })); // the connect runs on the link thread
    // Leading zeros and trailing blanks within an octet are dropped. A field of blanks only, as in
    // the next line, makes the whole address fail to parse.
    EXPECT_EQ(ParseIpAddress("010.1  .1  .5  "), QString("10.1.1.5"));
    EXPECT_EQ(ParseIpAddress("10 .   .1  .5  "), std::nullopt); // a blank field is no number
}

TEST_F(MainSetup, ModelsWithoutMcsStayInPhaAndZeroGainStopsAt4096)
{
    // Mcs marks models whose setup dialog can stay in MCS mode. ZeroGain marks models whose
    // memory-size list stops at 4096 and whose LLD edit is enabled.
    struct Case {
        mcasim::Model Model;
        bool Mcs, ZeroGain;
    } cases[] = {{mcasim::Model::Quenta, false, false}, {mcasim::Model::Quorra, true, false},
                 {mcasim::Model::Quissa, false, true}, {mcasim::Model::QuissaMcs, true, true}};
    for (const Case &c : cases) {
        // Every value here is out of range for the dialog: MCS mode on models without it, 8192
        // channels on ZeroGain models, a sweep factor over 255 and a preset time over 65535.
        StartOffline(c.Model, [](hal::SlotSettings &s) {
            s.Mode = 2;
            s.PhaChannels = 8192;
            s.SweepFactor = 300;
            s.PresetTime = 70000;
            s.Lld = 12;
        });
        // The trailing `false` makes this a cancelled run; the checks after the trigger show what
        // the dialog wrote back before Cancel.
        Answer<TfrmMCASetup>(
            [&](TfrmMCASetup &d) {
                // Models without MCS open in PHA (index 0) even though the file says Mode 2.
                EXPECT_EQ(d.MCAModeGrp.ItemIndex(), c.Mcs ? 1 : 0);
                d.MCAModeGrp.Buttons->button(0)->click();
                // With PHA selected, ZeroGain models list four sizes and fall back from 8192 to
                // "4096"; the others list five and keep "8192". The preset time of 70000 is shown
                // as 65535.
                EXPECT_EQ(d.MemSizCmb->count(), c.ZeroGain ? 4 : 5);
                EXPECT_EQ(d.MemSizCmb->currentText(), c.ZeroGain ? "4096" : "8192");
                EXPECT_EQ(d.PresetMask->text(), "65535");
                EXPECT_EQ(d.edtLLD->isEnabled(), c.ZeroGain);
                EXPECT_EQ(d.edtLLD->text(), "12");
                // Clicking MCS on a model without it leaves PHA selected. On MCS models the sweep
                // factor of 300 is shown as 255, with five sizes and eight time units.
                d.MCAModeGrp.Buttons->button(1)->click();
                EXPECT_EQ(d.MCAModeGrp.ItemIndex(), c.Mcs ? 1 : 0);
                if (c.Mcs) {
                    EXPECT_EQ(d.edtSweepS->text(), "255");
                    EXPECT_EQ(d.MemSizCmb->count(), 5);
                    EXPECT_EQ(d.TUnitComb->count(), 8);
                }
            },
            false);
        // Models without MCS beep exactly once during the dialog; MCS models do not beep.
        const int beeps = Beeps;
        MainForm->Action("SetupMCA1")->trigger();
        EXPECT_EQ(Beeps, beeps + (c.Mcs ? 0 : 1));
        EXPECT_EQ(ComData->Slots[1].SweepFactor, 255); // held even after Cancel
        EXPECT_EQ(ComData->Slots[1].PresetTime, 65535);
        // Even after Cancel the slot's Mode is rewritten: to 1 for models without MCS, and left at
        // 2 otherwise.
        EXPECT_EQ(ComData->Slots[1].Mode, c.Mcs ? 2 : 1);
        // Closed and destroyed so the next case's StartOffline starts fresh forms for its model.
        MainForm->CloseWithoutQuestion();
        DestroyForms();
    }
}

TEST_F(MainSetup, CommitReachesTheInstrumentAndTheSettingsFile)
{
    Start(mcasim::Model::QuissaMcs, '1', [](hal::SlotSettings &s) { s.McsKind = '1'; }); // an older file
    ASSERT_EQ(ComData->Connected, 1);
    // The character '1' written as McsKind is read back as the number 1.
    EXPECT_EQ(ComData->McaSetup.McsKind, 1);
    // The live view is moved off its defaults so the two commits can show whether it is kept (same
    // size) or reset (new size).
    ViewParams &live = ComData->Views[1];
    live.Start = 100;
    live.Cursor = 150;

    // PHA, same size: the view keeps its place; the discriminators reach the instrument.
    Answer<TfrmMCASetup>([](TfrmMCASetup &d) {
        // Typing "0" shows "1", and an "a" typed after "250" is dropped, so the preset edit only
        // holds numbers of at least 1.
        Type(d.PresetMask, "0");
        EXPECT_EQ(d.PresetMask->text(), "1");
        Type(d.PresetMask, "250");
        QTest::keyClicks(d.PresetMask, "a");
        EXPECT_EQ(d.PresetMask->text(), "250");
        Type(d.edtLLD, "9999");
        EXPECT_EQ(d.edtLLD->text(), "4095");
        // Emptying the ULD edit commits nothing for it; `uld` below captures the value that must
        // survive.
        Type(d.edtULD, "");
        Type(d.edtZERO, "33");
        d.StopModeGrp.Buttons->button(1)->click();
        d.TUnitComb->setCurrentIndex(2);
    });
    const int16_t uld = ComData->Slots[1].Uld;
    MainForm->Action("SetupMCA1")->trigger();
    const hal::SlotSettings &s = ComData->Slots[1];
    EXPECT_EQ(s.PresetTime, 250);
    EXPECT_EQ(ComData->McaSetup.PresetTime, 250);
    EXPECT_EQ(s.Lld, 4095);
    EXPECT_EQ(s.Uld, uld); // emptied: kept
    EXPECT_EQ(s.Zero, 33);
    EXPECT_EQ(s.StopMode, 1);
    EXPECT_EQ(s.PhaTimeUnit, 2);
    EXPECT_EQ(live.Start, 100);
    EXPECT_EQ(live.Cursor, 150);
    // The simulator's state shows that the commit sent the LLD and the measuring mode to the
    // instrument, not just to the records.
    EXPECT_EQ(Sim.State(Inst).Lld, 4095);
    EXPECT_EQ(Sim.State(Inst).MeasMode, 2);

    // MCS: the memory size goes to both counts, the view resets, the mode reaches the instrument.
    Answer<TfrmMCASetup>([](TfrmMCASetup &d) {
        // Memory-size index 0 is 512 channels here, as the checks below show; dwell 7 and preset
        // sweeps 12 are typed as keystrokes.
        d.MCAModeGrp.Buttons->button(1)->click();
        d.MemSizCmb->setCurrentIndex(0);
        d.SetupModeGrp.Buttons->button(1)->click();
        Type(d.DowelMask, "7");
        Type(d.PSweepMask, "12");
    });
    MainForm->Action("SetupMCA1")->trigger();
    // A new size resets the view to Start 0, full width 512 and the cursor at half the width, 256.
    // The job window's Label4 shows the new size.
    EXPECT_EQ(s.Mode, 2);
    EXPECT_EQ(s.McsChannels, 512);
    EXPECT_EQ(s.PhaChannels, 512);
    EXPECT_EQ(JobconForm->Label4->text(), QStringLiteral("512")); // the job window follows
    EXPECT_EQ(s.McsKind, 1);
    EXPECT_EQ(s.McsDwell, 7);
    EXPECT_EQ(s.PresetSweeps, 12);
    EXPECT_EQ(live.Start, 0);
    EXPECT_EQ(live.Width, 512);
    EXPECT_EQ(live.Cursor, 256);
    EXPECT_EQ(Sim.State(Inst).MeasMode, 1);
    // A fresh record loaded from the file shows that the commit was also saved. LoadInf must
    // return 0.
    TComData saved;
    saved.SetDefaults();
    saved.StartDir = Dir.path();
    ASSERT_EQ(saved.LoadInf(QStringLiteral("HALMON"), 1), 0);
    EXPECT_EQ(saved.McaSetup.Mode, 2);
    EXPECT_EQ(saved.McaSetup.McsChannels, 512);
    EXPECT_EQ(saved.McaSetup.Lld, 4095);
    EXPECT_EQ(saved.McaSetup.McsDwell, 7);
}

TEST_F(MainSetup, IntervalsColoursAndSwitches)
{
    Start(mcasim::Model::Quenta, '1');
    ASSERT_EQ(ComData->Connected, 1);
    // Only the refresh interval: still connected; 50 is raised to 100.
    Answer<TRefreshIntDlg>([](TRefreshIntDlg &d) {
        EXPECT_EQ(d.ReadMaskEdit->text(), "20");
        Type(d.DispMaskEdit, "50");
    });
    MainForm->Action("RefInterval1")->trigger();
    EXPECT_EQ(ComData->McaSetup.RefreshInterval, 100);
    EXPECT_EQ(MainForm->DispThread()->Interval(), 100);
    EXPECT_EQ(ComData->Connected, 1);
    // A new reading time is refused during a ROI-MCS measurement ...
    frmTrend->Measuring = true;
    Answer<TRefreshIntDlg>([](TRefreshIntDlg &d) { Type(d.ReadMaskEdit, "3"); });
    MainForm->Action("RefInterval1")->trigger();
    EXPECT_EQ(ComData->McaSetup.ReadInterval, 20);
    EXPECT_EQ(ComData->Connected, 1);
    frmTrend->Measuring = false;
    // ... and otherwise disconnects; 3 is raised to 10.
    Answer<TRefreshIntDlg>([](TRefreshIntDlg &d) { Type(d.ReadMaskEdit, "3"); });
    // Not measuring now: 3 is raised to 10 in both records, the link is dropped, and the status
    // bar and link label both say so.
    MainForm->Action("RefInterval1")->trigger();
    EXPECT_EQ(ComData->McaSetup.ReadInterval, 10);
    EXPECT_EQ(ComData->Slots[1].ReadInterval, 10);
    EXPECT_EQ(ComData->Connected, 0);
    EXPECT_EQ(MainForm->statusBar()->currentMessage(), "Unconnect NETWORK MCA");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Unconnected");

    // Colours: "Default" then OK; a bad index from a file shows black and does not crash.
    ComData->Slots[1].ColorIndex[2] = 999;
    // A colour index of 999 from a file shows as black (RGB 0). Button1 is "Default", which writes
    // the default indices into every slot.
    Answer<TChngVColDlg>([](TChngVColDlg &d) {
        EXPECT_EQ(d.ItemColours[2] & 0xFFFFFF, 0u);
        d.Button1->click();
    });
    MainForm->Action("ColorSet1")->trigger();
    // The default colour indices; every slot record must hold them after "Default".
    const std::array<int16_t, 10> defaults = {3, 7, 1, 1, 4, 3, 7, 1, 1, 4};
    for (const hal::SlotSettings &s : ComData->Slots)
        EXPECT_EQ(s.ColorIndex, defaults);
    // Picking gray for the cursor stores 16, the last equal palette entry.
    Answer<TChngVColDlg>([](TChngVColDlg &d) {
        // Radio button 3 selects the cursor colour, and palette label 14 is the gray picked for
        // it.
        d.RadioButtons[3]->click();
        QTest::mouseClick(d.PaletteLabels[14], Qt::LeftButton);
    });
    MainForm->Action("ColorSet1")->trigger();
    EXPECT_EQ(ComData->McaSetup.ColorIndex[3], 16);

    // Switches.
    const char beep = ComData->McaSetup.RefreshBeep;
    // Toggling twice gives '1' only if it was '1' before; any other starting value ends as '0'.
    MainForm->Action("RefBeepONOFF1")->trigger();
    MainForm->Action("RefBeepONOFF1")->trigger();
    EXPECT_EQ(ComData->McaSetup.RefreshBeep, beep == '1' ? '1' : '0');
    // The grid switch flips GridOn between 0 and 1, and the menu check mark follows the new state.
    const int16_t grid = ComData->Slots[1].GridOn;
    MainForm->Action("FrameONOFF1")->trigger();
    EXPECT_EQ(ComData->Slots[1].GridOn, grid == 1 ? 0 : 1);
    EXPECT_EQ(MainForm->Action("FrameONOFF1")->isChecked(), grid != 1);
    // The right-button choices act as one group: CalcMenu sets function '3', checks itself and
    // unchecks ROISet1. The Calc popup's AutoPopup property is false after this.
    MainForm->Action("CalcMenu")->trigger();
    EXPECT_EQ(ComData->McaSetup.RightButtonFunc, '3');
    EXPECT_TRUE(MainForm->Action("CalcMenu")->isChecked());
    EXPECT_FALSE(MainForm->Action("ROISet1")->isChecked());
    EXPECT_FALSE(MainForm->findChild<QMenu *>("CalcPopupMenu")->property("AutoPopup").toBool());
    // Choosing markers checks the Marker1 submenu and unchecks CalcMenu.
    MainForm->Action("SetMarker1")->trigger();
    EXPECT_TRUE(MainForm->Menu("Marker1")->menuAction()->isChecked());
    EXPECT_FALSE(MainForm->Action("CalcMenu")->isChecked());
}

TEST_F(MainSetup, ColourSetColoursThePlotAndItsReadoutsNotTheWindowsChrome)
{
    Start(mcasim::Model::Quissa, '0');
    // The desktop palette is captured first, so the checks below can show that the colour set left
    // the window's chrome alone.
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    const QColor desktopText = QApplication::palette().color(QPalette::WindowText);
    Answer<TChngVColDlg>([](TChngVColDlg &) {}); // OK, unchanged: black background by default
    MainForm->Action("ColorSet1")->trigger();
    // The background colour is looked up through the view's palette from the slot's colour index
    // 1.
    const QColor bg = QColor::fromRgb(MainForm->View().PaletteColour(ComData->McaSetup.ColorIndex[1]));
    ASSERT_EQ(bg, QColor(Qt::black));
    // Only the plot panel and the channel readout panel take the plot background.
    for (const char *name : {"Panel8", "pnlDispChn"})
        EXPECT_EQ(MainForm->findChild<QWidget *>(name)->palette().color(QPalette::Window), bg) << name;
    EXPECT_EQ(MainForm->ChnLbl->palette().color(QPalette::WindowText), QColor(Qt::white)); // readable on black
    EXPECT_EQ(MainForm->palette().color(QPalette::Window), desktop);
    // The menu bar, status bar, the two group boxes and Label8 keep both the desktop window colour
    // and the desktop text colour.
    for (QWidget *w : std::initializer_list<QWidget *>{MainForm->menuBar(), MainForm->statusBar(),
                                                       MainForm->findChild<QGroupBox *>("grpROI"),
                                                       MainForm->findChild<QGroupBox *>("GroupBox1"), MainForm->Label8}) {
        EXPECT_EQ(w->palette().color(QPalette::Window), desktop) << w->objectName().toStdString();
        EXPECT_EQ(w->palette().color(QPalette::WindowText), desktopText) << w->objectName().toStdString();
    }
}

TEST_F(MainSetup, ViewCommandsZoomScaleJumpAndCopyToMem)
{
    // With a linear calibration of 0.5 per channel, an energy E lies at channel E / 0.5, which the
    // cursor jumps below rely on.
    Start(mcasim::Model::Quenta, '0', [](hal::SlotSettings &s) {
        s.EnergyA = 0;
        s.EnergyB = 0.5f;
        s.EnergyC = 0;
    });
    ViewParams &v = ComData->Views[1];
    ASSERT_EQ(v.Width, 1024);
    // Expand halves the width around the centre: 1024 becomes 512, starting at 256.
    MainForm->findChild<QPushButton *>("Button18")->click(); // expand
    EXPECT_EQ(v.Width, 512);
    EXPECT_EQ(v.Start, 256);
    // Five compress clicks would double past the memory; the width is held at 1024 with Start 0,
    // and ViewWidth follows.
    for (int i = 0; i < 5; ++i)
        MainForm->findChild<QPushButton *>("Button19")->click(); // compress
    EXPECT_EQ(v.Width, 1024);
    EXPECT_EQ(v.Start, 0);
    EXPECT_EQ(ComData->ViewWidth, 1024);

    // Linear -> logarithmic -> linear.
    MainForm->PlotControl(1);
    EXPECT_EQ(v.Linear, 0);
    EXPECT_EQ(ComData->McaSetup.LogDecades, 6);
    EXPECT_EQ(ComData->McaSetup.AutoScale, 0);
    MainForm->PlotControl(1);
    EXPECT_EQ(v.Linear, 1);
    EXPECT_EQ(ComData->McaSetup.AutoScale, 1);
    EXPECT_EQ(ComData->ViewLinear, 1);

    // Cursor jump: a channel, then an energy (661.7 keV at 0.5 keV per channel).
    auto jump = [this](const QString &text) {
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Accepted;
        a.Fill = [text](QDialog &dialog) {
            auto &d = dynamic_cast<hal::TfrmCopyTextData &>(dialog);
            d.show();
            d.Edit1->setText(text);
            d.OKBtn->click();
        };
        Prompter.Push(a);
        MainForm->Action("CursJump1")->trigger();
    };
    jump("512");
    EXPECT_EQ(v.Cursor, 512);
    // A target beyond the memory is refused with a word: the cursor stays (it is not held at the
    // last channel, where it would seem to have found it). An energy typed without a '.' is a
    // channel, and the word says how an energy is typed.
    const struct {
        const char *Input, *Told;
    } outside[] = {
        {"661.7", "Energy 661.7 lies at channel 1323, outside this spectrum (0 - 1023): the cursor stays."},
        {"1330", "Channel 1330 is outside this spectrum (0 - 1023): the cursor stays. An energy is entered with a "
                 "decimal point (for example 1330.0)."},
        {"1024", "Channel 1024 is outside this spectrum (0 - 1023): the cursor stays. An energy is entered with a "
                 "decimal point (for example 1024.0)."},
    };
    // Asked is cleared so index 1 is the message after the dialog. Example: 661.7 / 0.5 = 1323.4,
    // so channel 1323, beyond 1023. Entries without a '.' are taken as channels.
    for (const auto &o : outside) {
        Prompter.Asked.clear();
        jump(QString::fromLatin1(o.Input));
        EXPECT_EQ(v.Cursor, 512) << o.Input;
        EXPECT_EQ(ComData->CursorCh, 512) << o.Input;
        ASSERT_EQ(Prompter.Asked.size(), 2u) << o.Input; // the dialog and the word
        EXPECT_EQ(Prompter.Asked[1].Title, MainForm->Msg(47)) << o.Input;
        EXPECT_EQ(Prompter.Asked[1].Text, QString::fromLatin1(o.Told)) << o.Input;
    }
    // The last channel is itself inside the spectrum and is accepted.
    jump("1023"); // the last channel itself
    EXPECT_EQ(v.Cursor, 1023);
    jump("512");
    // At 2.0 per channel, 661.7 / 2 = 330.85 lands on channel 330, so the channel is truncated,
    // not rounded.
    ComData->Slots[1].EnergyB = 2.0f;
    jump("661.7");
    EXPECT_EQ(v.Cursor, 330);
    ComData->Slots[1].EnergyB = 0;
    jump("661.7"); // no calibration: no channel, nothing changes
    EXPECT_EQ(v.Cursor, 330);

    // The end label steps right and holds at the last channel.
    v.Cursor = 1023;
    // The end label steps the cursor right; at 1023 it stays.
    QTest::mouseClick(MainForm->findChild<QLabel *>("EndChnLbl"), Qt::LeftButton);
    EXPECT_EQ(v.Cursor, 1023);

    // ROI display switch.
    const int16_t roi = ComData->Slots[1].RoiDisplay;
    // The ROI switch flips RoiDisplay between 0 and 1, and its check mark follows.
    MainForm->Action("ROIONOFF1")->trigger();
    EXPECT_EQ(ComData->Slots[1].RoiDisplay, roi == 1 ? 0 : 1);
    EXPECT_EQ(MainForm->Action("ROIONOFF1")->isChecked(), roi != 1);

    // Disp SPC to MEM: an independent copy, shown.
    ComData->Spectra[1][10] = 1234;
    // The copy goes to slot 6 and switches to it, with a full 1024-wide view and the cursor at
    // 512.
    MainForm->Action("MCAtoMEM1")->trigger();
    EXPECT_EQ(ComData->CurSlot, 6);
    EXPECT_EQ(ComData->Spectra[6][10], 1234);
    EXPECT_EQ(ComData->Views[6].Width, 1024);
    EXPECT_EQ(ComData->Views[6].Cursor, 512);
    // Changing slot 6 leaves slot 1 alone, so the copy does not share the buffer.
    ComData->Spectra[6][10] = 1;
    EXPECT_EQ(ComData->Spectra[1][10], 1234);
    EXPECT_TRUE(MainForm->Action("DisplayMEM1")->isChecked());
    // Back to the instrument slot; the view test continues on slot 1.
    MainForm->Action("DisplayMCA1")->trigger();
    EXPECT_EQ(ComData->CurSlot, 1);

    // Change Status: the record, the settings record of the live slot, and a view over the new size.
    Answer<hal::TChngStatDlg>([](hal::TChngStatDlg &d) {
        // The status dialog is titled Msg(95). Index 5 of ComboBox3 is 2048 channels.
        EXPECT_EQ(d.windowTitle(), MainForm->Msg(95));
        d.Edit2->setText("new comment");
        d.ComboBox3->setCurrentIndex(5); // 2048
    });
    MainForm->Action("ChangeStatus1")->trigger();
    // The comment goes to both the slot and the setup record. The view is reset to the new 2048
    // width with the cursor at half, 1024, and SlotNames[7] becomes " , new comment".
    EXPECT_EQ(hal::GetText(ComData->Slots[1].Comment), "new comment");
    EXPECT_EQ(hal::GetText(ComData->McaSetup.Comment), "new comment");
    EXPECT_EQ(ComData->Slots[1].PhaChannels, 2048);
    EXPECT_EQ(v.Width, 2048);
    EXPECT_EQ(v.Cursor, 1024);
    EXPECT_EQ(ComData->SlotNames[7], " , new comment");
}

} // namespace
