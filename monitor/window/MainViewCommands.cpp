// MainViewCommands.cpp - the main window: view commands (plot control, zoom, cursor steps and
// jump, ROI display, MCA/MEM display), display settings (colours, intervals, status, switches,
// right-button function) and the instrument set-up dialogs.
#include "Main.h"

#include "KEVUnit.h"

#include "ChngStatUnit.h"
#include "ChngVColUnit.h"
#include "ComUnit.h"
#include "CpyTextDataDlg.h"
#include "DispThread.h"
#include "Forms.h"
#include "KEVUnit.h"
#include "LinkSeams.h"
#include "MainWidgets.h"
#include "McaSetupDlg.h"
#include "Prompter.h"
#include "RefrshUnit.h"
#include "SetIPUnit.h"
#include "UiTexts.h"
#include "ViewMath.h"
#include "Win.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <functional>

namespace halmon {

namespace {

// A click on a label: the channel labels step the cursor.
class TClickFilter : public QObject {
public:
    // The filter is parented to the label it watches, so it is deleted along with that label.
    TClickFilter(QObject *parent, std::function<void()> click) : QObject(parent), Click(std::move(click)) {}

protected:
    // A release of any mouse button on the watched object runs the callback and is consumed, so
    // the object itself never sees it; all other events pass through unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            Click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Click;
};

// This is the clamped slot index used for every Views and Slots lookup in this file.
int ShownSlot(const TComData &d) { return std::clamp(d.CurSlot, 0, SlotCount - 1); }

// A null action is ignored. The action is made checkable first, because Qt only keeps a checked
// state on checkable actions.
void SetChecked(QAction *a, bool on)
{
    if (!a)
        return;
    a->setCheckable(true);
    a->setChecked(on);
}

} // namespace

void TMainForm::ServeViewCommands()
{
    // Each plot-control button passes itself to PlotCntrlButton, whose Tag property chooses the
    // PlotControl action.
    for (const char *name : {"Button1", "Button2", "Button3", "Button4", "Button18", "Button19"})
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name))) {
            MarkServed(b);
            connect(b, &QPushButton::clicked, this, [this, b] { PlotCntrlButton(b); });
        }
    // The start and end channel labels step the cursor one channel to the left or right when
    // clicked.
    StrtChnLbl->installEventFilter(new TClickFilter(StrtChnLbl, [this] { StrtChnLblClick(); }));
    EndChnLbl->installEventFilter(new TClickFilter(EndChnLbl, [this] { EndChnLblClick(); }));
    Serve("ROIONOFF1", &TMainForm::ROIONOFF1Click);
    // Serve returns the action, which is made checkable so that the MCA/MEM pair can show which
    // one is displayed.
    Serve("DisplayMCA1", &TMainForm::DisplayMCA1Click)->setCheckable(true);
    Serve("DisplayMEM1", &TMainForm::DisplayMEM1Click)->setCheckable(true);
    Serve("MCAtoMEM1", &TMainForm::MCAtoMEM1Click);
    Serve("CursJump1", &TMainForm::CursJump1Click);
    Serve("ColorSet1", &TMainForm::ColorSet1Click);
    Serve("RefInterval1", &TMainForm::RefInterval1Click);
    Serve("ChangeStatus1", &TMainForm::ChangeStatus1Click);
    Serve("FrameONOFF1", &TMainForm::FrameONOFF1Click);
    Serve("RefBeepONOFF1", &TMainForm::RefBeepONOFF1Click);
    Serve("MCAClearQuick1", &TMainForm::MCAClearQuick1Click);
    Serve("ROISet1", &TMainForm::ROISet1Click);
    Serve("SetMarker1", &TMainForm::SetMarker1Click);
    Serve("Spccursmove1", &TMainForm::Spccursmove1Click);
    Serve("CalcMenu", &TMainForm::CalcMenuClick);
    Serve("IPAddress1", &TMainForm::IPAddress1Click);
    Serve("SetupMCA1", &TMainForm::SetupMCA1Click);
    Serve("Unit1", &TMainForm::Unit1Click);
}

void TMainForm::Unit1Click()
{
    if (!ComData)
        return;
    TfrmKev dlg(*ComData, this);
    // The same dialog as from the unit label, with the same texts (95 is the status dialog's).
    dlg.setWindowTitle(Msg(93));
    dlg.Label1->setText(Msg(94));
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    // Only an accepted dialog flags a full redraw; the redraw itself happens at the next repaint.
    if (dlg.Accepted == 1)
        ComData->RedrawAll = 1;
}

// ---- view commands -------------------------------------------------------------------------

void TMainForm::RedrawDisplayed()
{
    // ComData is not checked here; every caller has already returned when it is null.
    ComData->RedrawAll = 1;
    Renderer.RedrawBody();
    Blit();
}

// The view starts at channel 0, its width is clamped to MinViewWidth..MaxChannels, and the cursor
// goes to the middle: 1024 channels give cursor 512, and 1023 give 511 (511.5 truncated). The
// shared ViewStart/ViewWidth copies are overwritten even when the slot is not the displayed one.
void TMainForm::ResetSlotView(int slot, int32_t channels)
{
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(std::clamp(slot, 0, SlotCount - 1))];
    v.Start = 0;
    v.Width = std::clamp(channels, MinViewWidth, hal::MaxChannels);
    v.Cursor = int32_t(std::trunc(v.Width * 0.5));
    d.ViewStart = v.Start;
    d.ViewWidth = v.Width;
}

void TMainForm::PlotCntrlButton(QObject *sender)
{
    // A button without a Tag property reads as 0 and so toggles the line mode.
    if (sender)
        PlotControl(sender->property("Tag").toInt());
}

// Action 0 toggles the line mode, 1 switches between linear and log, 2 and 3 step the full scale
// down and up, and 4 and 5 zoom in and out around the cursor. Any other value returns without a
// redraw; every handled action ends in RedrawDisplayed.
void TMainForm::PlotControl(int action)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int slot = ShownSlot(d);
    ViewParams &v = d.Views[std::size_t(slot)];
    hal::SlotSettings &m = d.McaSetup;
    const int h = SPCPntBox->height();
    // The scale step result is copied into the setup, the shared data and the view. YScale is
    // pixels per full-scale unit: a box 402 high with full scale 100 gives 4.
    auto applyScale = [&](const ScaleState &s) {
        m.LogDecades = s.LogDecades;
        d.VfsStep = s.VfsStep;
        d.FullScale = s.FullScale;
        v.Vfs = int32_t(std::trunc(d.FullScale));
        v.FullScaleReal = d.FullScale;
        YScale = (h - 2) / d.FullScale;
        Renderer.State.YScale = YScale;
        SetupYScrollBar();
    };
    switch (action) {
    case 0:
        // A LineMode of 1 becomes 0; any other value becomes 1.
        m.LineMode = m.LineMode == 1 ? 0 : 1;
        break;
    case 1:
        // A linear view becomes log with the default decades and autoscale off. A log view becomes
        // linear with autoscale on, and its full scale is taken from VfsTable at the step AutoVFS
        // picks.
        if (v.Linear != 0) {
            v.Linear = 0;
            m.LogDecades = DefaultLogDecades;
            d.FullScale = DefaultLogDecades;
            m.AutoScale = 0;
        } else {
            v.Linear = 1;
            m.AutoScale = 1;
            // The full scale from the largest count in the view (live and real time left out).
            AutoVFS();
            d.FullScale = d.VfsTable[std::size_t(d.VfsStep)];
        }
        // The layout is redone before YScale is recomputed, and YScale uses the box height read on
        // entry.
        LayoutSPCView();
        d.ViewLinear = v.Linear;
        YScale = (h - 2) / d.FullScale;
        Renderer.State.YScale = YScale;
        break;
    case 2:
    case 3: {
        // A manual scale step turns autoscale off; action 2 steps by -1 and action 3 by +1 through
        // VfsTable.
        m.AutoScale = 0;
        ScaleState s;
        s.Linear = v.Linear != 0;
        s.LogDecades = m.LogDecades;
        s.VfsStep = d.VfsStep;
        s.FullScale = d.FullScale;
        applyScale(ScaleStep(s, action == 2 ? -1 : +1, d.VfsTable));
        break;
    }
    case 4:
        m.AutoScale = 0;
        ExpandView();
        break;
    case 5:
        m.AutoScale = 0;
        CompressView();
        break;
    default:
        return;
    }
    RedrawDisplayed();
}

void TMainForm::ExpandView()
{
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(ShownSlot(d))];
    // MemSize is refreshed from the displayed slot before the span is computed, so the zoom is
    // bounded by that slot's memory.
    MemSize = DisplayedMemSize();
    const ViewSpan s = halmon::ExpandView({v.Start, v.Width}, v.Cursor, MemSize);
    // The new span is written both to the view and to the shared ViewStart/ViewWidth copies.
    v.Start = d.ViewStart = s.Start;
    v.Width = d.ViewWidth = s.Width;
}

void TMainForm::CompressView()
{
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(ShownSlot(d))];
    MemSize = DisplayedMemSize();
    const ViewSpan s = halmon::CompressView({v.Start, v.Width}, v.Cursor, MemSize);
    v.Start = d.ViewStart = s.Start;
    v.Width = d.ViewWidth = s.Width;
}

void TMainForm::CursorToLeft(int32_t channel)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(ShownSlot(d))];
    // Only the view span bounds a move to the left; a move to the right is also bounded by the
    // displayed memory size.
    ApplyCursorMove(halmon::CursorToLeft(channel, {v.Start, v.Width}));
}

void TMainForm::CursorToRight(int32_t channel)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(ShownSlot(d))];
    ApplyCursorMove(halmon::CursorToRight(channel, {v.Start, v.Width}, DisplayedMemSize()));
}

void TMainForm::ApplyCursorMove(const CursorMove &move)
{
    // ComData is not checked here; both callers return early when it is null.
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(ShownSlot(d))];
    v.Cursor = d.CursorCh = move.Cursor;
    // When the move scrolls the view, a full redraw is flagged and readout 0 is refreshed; readout
    // 1 and the cursor are updated on every move.
    if (move.StartMoved) {
        v.Start = d.ViewStart = move.Start;
        d.RedrawAll = 1;
        UpdateDispItem(0);
    }
    UpdateDispItem(1);
    Renderer.DrawCursor();
}

void TMainForm::StrtChnLblClick()
{
    if (!ComData)
        return;
    // The cursor is drawn by ApplyCursorMove without a blit, so the click blits itself.
    CursorToLeft(ComData->Views[std::size_t(ShownSlot(*ComData))].Cursor - 1);
    Blit();
}

void TMainForm::EndChnLblClick()
{
    if (!ComData)
        return;
    CursorToRight(ComData->Views[std::size_t(ShownSlot(*ComData))].Cursor + 1);
    Blit();
}

void TMainForm::ToggleROIDisplay()
{
    if (!ComData)
        return;
    hal::SlotSettings &rec = ComData->Slots[std::size_t(ShownSlot(*ComData))];
    // A RoiDisplay of 1 becomes 0 and any other value becomes 1; the menu check follows the new
    // value.
    rec.RoiDisplay = rec.RoiDisplay == 1 ? 0 : 1;
    CheckROIOnOff(rec.RoiDisplay);
    RedrawDisplayed();
}

void TMainForm::DisplayMCA1Click()
{
    SetChecked(Action("DisplayMCA1"), true);
    SetChecked(Action("DisplayMEM1"), false);
    // Only the menu checks and slot button 1 change here; ComData is not touched.
    SlotButtons[1]->setChecked(true);
    SlotButtons[1]->setFocus();
}

void TMainForm::DisplayMEM1Click()
{
    SetChecked(Action("DisplayMCA1"), false);
    SetChecked(Action("DisplayMEM1"), true);
    SlotButtons[6]->setChecked(true);
    SlotButtons[6]->setFocus();
}

void TMainForm::MCAtoMEM1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    constexpr int Mem = 6;
    const int from = ShownSlot(d);
    // The displayed slot's settings, spectrum and name are copied into memory slot 6, and its view
    // is reset to that memory's full channel range.
    d.Slots[Mem] = d.Slots[std::size_t(from)];
    d.Spectra[Mem] = d.Spectra[std::size_t(from)];
    d.SlotNames[Mem] = d.SlotNames[std::size_t(from)];
    ResetSlotView(Mem, hal::MemoryChannels(d.Slots[Mem]));
    SetChecked(Action("DisplayMCA1"), false);
    SetChecked(Action("DisplayMEM1"), true);
    // Checking a button that is already checked emits no toggle signal, so SelectSPC must be
    // called directly for the new copy to be shown.
    if (SlotButtons[Mem]->isChecked())
        SelectSPC(Mem); // already shown: show the new copy
    else
        SlotButtons[Mem]->setChecked(true);
    SlotButtons[Mem]->setFocus();
}

void TMainForm::CursorJump()
{
    if (!ComData)
        return;
    hal::TfrmCopyTextData dlg(this);
    dlg.setWindowTitle(Msg(47));
    dlg.Label1->setText(Msg(48));
    // Decimal points are allowed, so the prompt takes either a channel or an energy.
    dlg.AllowPoint = 1;
    dlg.SetSingleValue(10);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    TComData &d = *ComData;
    const int slot = ShownSlot(d);
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const QString input = dlg.Edit1->text().trimmed();
    // The input is turned into a channel using the displayed slot's three energy coefficients.
    const auto ch = JumpChannel(input.toStdString(), s.EnergyA, s.EnergyB, s.EnergyC);
    if (!ch) {
        // No channel for that input (no number, or an energy the calibration cannot place).
        win::MessageBeep(0);
        return;
    }
    // A target outside the spectrum is refused with a word rather than held at its end, where
    // the cursor would seem to have found it.
    const int32_t last = DisplayedMemSize() - 1;
    if (*ch < 0 || *ch > last) {
        // Only the first 16 characters are searched for a '.': "12.5" is treated as an energy and
        // "300" as a channel.
        const bool energy = input.left(16).contains(QLatin1Char('.'));
        const QString text = energy ? UiTextOf(UiText::JumpEnergyOutside).arg(input).arg(*ch).arg(last)
                                    : UiTextOf(UiText::JumpChannelOutside).arg(input).arg(last);
        d.NotifyMessage(Msg(47), text, 'W');
        return;
    }
    // A target below the view start goes through CursorToLeft so the view can scroll back; every
    // other target goes through CursorToRight, which is also bounded by the memory size.
    if (*ch < d.Views[std::size_t(slot)].Start)
        CursorToLeft(*ch);
    else
        CursorToRight(*ch);
    Blit();
}

// ---- display settings ----------------------------------------------------------------------

void TMainForm::ColorSet1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // The dialog edits the palette and slot 1's colour indices directly.
    TChngVColDlg dlg(d.Palette, d.Slots[1], {}, this);
    dlg.setWindowTitle(Msg(82));
    dlg.GroupBox1->setTitle(Msg(83));
    dlg.Button1->setText(Msg(84));
    for (int i = 0; i < 5; ++i) {
        dlg.RadioButtons[std::size_t(i)]->setText(Msg(85 + i));
        dlg.RadioButtons[std::size_t(i + 5)]->setText(Msg(85 + i));
    }
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    // On accept, slot 1's colour indices are copied to the setup and then to every slot, so all
    // slots share one colour set.
    d.McaSetup.ColorIndex = d.Slots[1].ColorIndex;
    update();
    for (hal::SlotSettings &s : d.Slots)
        s.ColorIndex = d.McaSetup.ColorIndex;
    const int slot = ShownSlot(d);
    // Slots 0, 5 and 6 take their background from colour item 6; every other slot uses item 1.
    const int item = (slot == 0 || slot == 5 || slot == 6) ? 6 : 1;
    const QRgb bg = Renderer.PaletteColour(d.Slots[std::size_t(slot)].ColorIndex[std::size_t(item)]);
    // The plot's panels take the view colours; the window's chrome (menus, status bar, group
    // boxes) keeps the desktop palette, which a palette set on the window would pass down to them.
    ApplyViewColours(bg);
    d.RedrawAll = 1;
    // The ROI-MCS monitor takes the live slot's ROI information, colours included, into both pages.
    if (frmTrend) {
        frmTrend->LoadTrendRoiInfo(0);
        frmTrend->LoadTrendRoiInfo(1);
    }
}

void TMainForm::RefInterval1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    TRefreshIntDlg dlg(d, this);
    dlg.setWindowTitle(Msg(90));
    dlg.Label3->setText(Msg(91));
    dlg.Label1->setText(Msg(92));
    dlg.ReadMaskEdit->setToolTip(QStringLiteral("Default 800"));
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    // The dialog writes the refresh interval into the setup itself; here it is raised to at least
    // 100 and the read interval to at least 10, so 50 ms becomes 100 and 5 becomes 10.
    const int32_t refresh = std::max(d.McaSetup.RefreshInterval, 100);
    const int32_t read = std::max(dlg.NewReadInterval, 10);
    d.McaSetup.RefreshInterval = d.Slots[1].RefreshInterval = refresh;
    if (DispThreadPtr)
        DispThreadPtr->SetInterval(refresh);
    // An unchanged read interval ends here, after the refresh interval has been applied, and keeps
    // the connection.
    if (read == d.McaSetup.ReadInterval)
        return;
    // A new reading time takes a new connection; never in the middle of a ROI-MCS measurement.
    if (frmTrend && frmTrend->Measuring) {
        d.NotifyMessage(QStringLiteral("Now ROIMCS Measuring"), QStringLiteral("ROIMCS Measure"), 'I');
        return;
    }
    // The connect state is set before the read interval changes; afterwards the display thread is
    // enabled again.
    SetConnectState(4);
    d.ChangeReadInterval(read);
    StatusBar1->showMessage(QStringLiteral("Unconnect NETWORK MCA"));
    ShowLinkState();
    if (DispThreadPtr)
        DispThreadPtr->Enabled = true;
}

void TMainForm::ChangeStatus1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    hal::ChngStatOptions o;
    // The dialog works on all slots and the setup, with slot 1 as the setup slot, and it opens on
    // the displayed slot.
    o.Slots = d.Slots.data();
    o.SlotCount = SlotCount;
    o.Setup = &d.McaSetup;
    o.SetupSlot = 1;
    o.TimeUnitNames = d.TimeUnitNames;
    hal::TChngStatDlg dlg(o, this);
    dlg.setWindowTitle(Msg(95));
    const std::pair<QLabel *, int> texts[] = {{dlg.Label1, 96}, {dlg.Label2, 97}, {dlg.Label3, 98},
                                              {dlg.Label4, 99}, {dlg.Label7, 102}, {dlg.Label8, 103},
                                              {dlg.Label14, 104}, {dlg.Label9, 105}, {dlg.Label12, 106},
                                              {dlg.Label13, 107}};
    for (const auto &[label, n] : texts)
        label->setText(Msg(n));
    dlg.PresetTexts = {Msg(100), Msg(101), Msg(108), Msg(109)};
    dlg.Slot = int16_t(ShownSlot(d));
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    // After the dialog closes, the displayed slot is read again; its view is reset to the memory
    // size of the settings as they now stand.
    const int slot = ShownSlot(d);
    const hal::SlotSettings &rec = d.Slots[std::size_t(slot)];
    ShowRoiGroupCaption();
    ClampCursor();
    d.RedrawAll = 1;
    ResetSlotView(slot, hal::MemoryChannels(rec));
    Renderer.DrawSpectrum(slot);
    update();
    // Slot name 7 is the comment with a " , " prefix.
    d.SlotNames[7] = QStringLiteral(" , ") + QString::fromStdString(hal::GetText(rec.Comment));
    StatusBar1->clearMessage();
    SetPaintBoxHint();
}

void TMainForm::FrameONOFF1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    hal::SlotSettings &rec = d.Slots[std::size_t(ShownSlot(d))];
    // A GridOn of 1 becomes 0 and any other value becomes 1, written to the slot and the setup
    // alike; the redraw is only flagged.
    const int16_t grid = rec.GridOn == 1 ? 0 : 1;
    rec.GridOn = d.McaSetup.GridOn = grid;
    CheckFrameOnOff(grid);
    d.RedrawAll = 1;
}

void TMainForm::CheckFrameOnOff(int16_t flag) { SetChecked(Action("FrameONOFF1"), flag != 0); }

void TMainForm::RefBeepONOFF1Click()
{
    if (!ComData)
        return;
    char &beep = ComData->McaSetup.RefreshBeep;
    // '0' becomes '1'; any other value, '1' included, becomes '0'.
    beep = beep == '0' ? '1' : '0';
    SetChecked(Action("RefBeepONOFF1"), beep == '1');
}

void TMainForm::MCAClearQuick1Click()
{
    if (!ComData)
        return;
    // ToggleQuickClear's return value, the new state, sets the menu check.
    SetChecked(Action("MCAClearQuick1"), ComData->ToggleQuickClear(ComData->Slots[1].ClearConfirm));
}

void TMainForm::ChooseRightButtonFunc(char function)
{
    if (!ComData)
        return;
    // The function is stored in both the setup and the displayed slot before the menus are
    // updated.
    ComData->McaSetup.RightButtonFunc = function;
    ComData->Slots[std::size_t(ShownSlot(*ComData))].RightButtonFunc = function;
    SetRightButtonFunc(function);
}

void TMainForm::SetRightButtonFunc(char function)
{
    // Values outside '0'..'3' leave all menu checks unchanged.
    if (function < '0' || function > '3')
        return;
    SetChecked(Action("ROISet1"), function == '0');
    // The Marker submenu and its SetMarker entry are both checked for '1'.
    if (QMenu *marker = Menu("Marker1"))
        SetChecked(marker->menuAction(), function == '1');
    SetChecked(Action("SetMarker1"), function == '1');
    SetChecked(Action("Spccursmove1"), function == '2');
    SetChecked(Action("CalcMenu"), function == '3');
    // With the calc menu as the right button's function the pointer handler opens the menu
    // itself; otherwise it opens on its own.
    if (QMenu *popup = findChild<QMenu *>(QStringLiteral("CalcPopupMenu")))
        popup->setProperty("AutoPopup", function != '3');
}

// ---- instrument set-up ---------------------------------------------------------------------

void TMainForm::IPAddress1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    TSetIPDlg dlg(this);
    dlg.setWindowTitle(Msg(16));
    dlg.Label1->setText(Msg(17));
    // Only the IP edit is shown (the port label and edit are hidden), preloaded with slot 1's
    // address and link wait.
    dlg.Label2->hide();
    dlg.PortMaskEdit->hide();
    dlg.IPMaskEdit->show();
    dlg.SetAddress(QString::fromStdString(hal::GetText(d.Slots[1].IpAddress)));
    dlg.SelectPause(d.Slots[1].LinkWait);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    const auto address = ParseIpAddress(dlg.IPMaskEdit->text());
    // An address that cannot be parsed shows a message and stores nothing.
    if (!address) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::Question, Msg(16), Msg(18), win::BtnOk);
        return;
    }
    const std::string text = address->toStdString();
    // 0.0.0.0 stands for "no instrument" (stored, not connected); the broadcast address and the
    // multicast groups name no single instrument and are refused like a field above 255.
    if (*address != QStringLiteral("0.0.0.0") && !hal::UsableAddress(text)) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::Question, Msg(16), UiTextOf(UiText::IpNotOneHost).arg(*address),
                                          win::BtnOk);
        return;
    }
    // The address and link wait are stored in both the setup and slot 1 before any reconnect.
    hal::SetText(d.McaSetup.IpAddress, text);
    hal::SetText(d.Slots[1].IpAddress, text);
    d.McaSetup.LinkWait = d.Slots[1].LinkWait = dlg.SelectedPause();
    if (d.Connected)
        NetUnconnect();
    if (*address != QStringLiteral("0.0.0.0")) {
        NetConnect();
        auto &live = d.Spectra[1];
        // After connecting, the live spectrum's channels up to slot 1's memory size are zeroed.
        std::fill_n(live.begin(), hal::MemoryChannels(d.Slots[1]), 0);
    }
}

void TMainForm::SetupMCA1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // The channel count is taken before the dialog so that a change can be detected; the dialog
    // edits ComData directly.
    const int before = hal::MemoryChannels(d.Slots[1]);
    TfrmMCASetup dlg(d, this);
    dlg.setWindowTitle(Msg(19));
    const std::pair<QLabel *, int> texts[] = {{dlg.Label1, 20}, {dlg.Label3, 21}, {dlg.Label4, 23},
                                              {dlg.Label5, 24}, {dlg.Label6, 25}, {dlg.Label10, 26},
                                              {dlg.Label11, 27}};
    for (const auto &[label, n] : texts)
        label->setText(Msg(n));
    dlg.MCAModeGrp.Box->setTitle(Msg(22));
    dlg.McaNo = int16_t(d.McaNo);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    const int after = hal::MemoryChannels(d.Slots[1]);
    // Only a changed channel count resets slot 1's view and clamps the cursor.
    if (after != before) {
        ResetSlotView(1, after);
        ClampCursor();
    }
    d.RedrawAll = 1;
    Renderer.DrawSpectrum(ShownSlot(d));
    Blit();
    // The settings are saved under McaNo and the readouts refreshed before SendSetup sends them to
    // the instrument.
    d.SaveInf(QStringLiteral("HALMON"), d.McaNo);
    for (int item : {7, 8, 9})
        UpdateDispItem(item);
    // The job window shows the live settings (its channel count among them).
    if (JobconForm)
        JobconForm->ShowJobParameters();
    d.SendSetup();
}

} // namespace halmon
