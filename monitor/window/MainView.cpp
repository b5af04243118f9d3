// MainView.cpp - the main window: the spectrum view, its repaints, colours and readouts.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "DispThread.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Readouts.h"
#include "ViewColours.h"
#include "Win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>

namespace halmon {

// ---- view ----------------------------------------------------------------------------------

void TMainForm::PaintBoxResized()
{
    // Only after the start-up; before it the image keeps its size.
    if (!DispThreadPtr || !DispThreadPtr->Enabled || !ComData)
        return;
    // The renderer's image takes the paint box's new size; RedrawAll makes the next repaint draw
    // the whole view, and StopDraw is set on the renderer state only after the image has been
    // resized.
    Renderer.Resize(SPCPntBox->width(), SPCPntBox->height());
    ComData->RedrawAll = 1;
    Renderer.State.StopDraw = 1;
    // The times readout is placed relative to the paint box and the count label, so it is placed
    // again after every resize.
    SyncTimesPosition();
}

// TimesX is the distance, in paint-box coordinates, from the box's left edge to the right end of
// CntLbl, and never less than 150. For example, if the label ends at window x 420 and the box
// starts at 100, TimesX is 320; if the label ends at 200, the result of 100 is raised to 150.
void TMainForm::SyncTimesPosition()
{
    // The times readout starts level with the right end of the count label.
    const QPoint p = CntLbl->mapTo(this, QPoint(CntLbl->width(), 0));
    const QPoint box = SPCPntBox->mapTo(this, QPoint(0, 0));
    Renderer.State.TimesX = std::max(p.x() - box.x(), 150);
    // The image is resized only when its size differs from the box, so a call with matching sizes
    // keeps the image and what is drawn on it.
    if (Renderer.W() != SPCPntBox->width() || Renderer.H() != SPCPntBox->height())
        Renderer.Resize(SPCPntBox->width(), SPCPntBox->height());
}

// update() only schedules a repaint of the paint box; the image reaches the screen later, from the
// event loop.
void TMainForm::Blit() { SPCPntBox->update(); }

void TMainForm::RedrawSPC()
{
    // A print request served inside a repaint may let events run; a repaint never nests.
    if (InRedraw || !ComData)
        return;
    // The order is: job requests first, so menus match the job state before drawing; then the body
    // is drawn; then the optional beep and the blit; then the clipboard copy, which thus gets the
    // freshly drawn body; gauges are updated only while connected.
    InRedraw = true;
    ServeJobRequests();
    Renderer.RedrawBody();
    if (ComData->McaSetup.RefreshBeep == '1')
        win::MessageBeep(0);
    Blit();
    // The request is cleared after one copy, so each request yields a single clipboard picture.
    if (PendingPicture) {
        CopyImageToClipboard();
        PendingPicture = 0;
    }
    if (ComData->Connected)
        UpdateGauges();
    // Nothing between setting and clearing InRedraw returns, so the flag is always cleared once
    // the guard is passed.
    InRedraw = false;
}

// The trend repaint uses the same nesting guard as RedrawSPC, but serves no job requests, never
// beeps and makes no clipboard copy.
void TMainForm::RedrawSPCTrend()
{
    if (InRedraw || !ComData)
        return;
    InRedraw = true;
    Renderer.RedrawTrendBody();
    Blit();
    if (ComData->Connected)
        UpdateGauges();
    InRedraw = false;
}

// While connected, a running job (JobRunning nonzero) disables both group boxes, the config and
// write menus and the three memory actions, and its print requests are served. With no job, all of
// these are enabled again and MeasureM1 is enabled too. When not connected, nothing changes.
void TMainForm::ServeJobRequests()
{
    if (!ComData || !ComData->Connected)
        return;
    const bool locked = ComData->JobRunning != 0;
    SetBuiltEnabled(findChild<QGroupBox *>(QStringLiteral("GroupBox1")), !locked);
    SetBuiltEnabled(findChild<QGroupBox *>(QStringLiteral("GroupBox2")), !locked);
    for (const char *name : {"ConfigC1", "WriteSpectrum1"})
        SetBuiltEnabled(Menu(name), !locked);
    for (const char *name : {"ReadSpectrum1", "DisplayMEM1", "MCAtoMEM1"})
        SetBuiltEnabled(Action(name), !locked);
    if (!locked)
        SetBuiltEnabled(Menu("MeasureM1"), true);
    if (locked)
        ServeJobPrints();
}

// The renderer forgets the slot's trace even without ComData; the redraw happens only when ComData
// exists.
void TMainForm::ResetTrace(int slot)
{
    Renderer.ForgetTrace(slot);
    if (!ComData)
        return;
    ComData->RedrawAll = 1;
    // The redraw is of CurSlot, the displayed slot, whichever slot was reset.
    Renderer.DrawSpectrum(ComData->CurSlot);
    Blit();
}

void TMainForm::ApplyViewColours(QRgb bg)
{
    hal::ApplyViewColours(*this, bg);
    // The ROI edits show the displayed slot's current ROI.
    if (ComData) {
        // CurSlot is clamped to 0..SlotCount-1, so an out-of-range value still indexes a valid
        // slot.
        const hal::SlotSettings &s = ComData->Slots[std::size_t(std::clamp(ComData->CurSlot, 0, SlotCount - 1))];
        // A CurrentRoi outside 1..RoiCount-1 falls back to ROI 1; for example, 0 shows ROI 1's
        // edges.
        const int r = (s.CurrentRoi >= 1 && s.CurrentRoi < hal::RoiCount) ? s.CurrentRoi : 1;
        if (auto *l = findChild<QLineEdit *>(QStringLiteral("DispLchEdit")))
            l->setText(QString::number(s.RoiLow[std::size_t(r)]));
        if (auto *rr = findChild<QLineEdit *>(QStringLiteral("DispRchEdit")))
            rr->setText(QString::number(s.RoiHigh[std::size_t(r)]));
    }
}

// Numbered readouts are drawn by the renderer; the numbered labels are set by UpdateLabelItem,
// which uses its own numbering.
void TMainForm::UpdateDispItem(int item) { Renderer.Readout(item); }

void TMainForm::UpdateLabelItem(int item)
{
    if (!ComData)
        return;
    const TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const ViewParams &v = d.Views[std::size_t(slot)];
    // Items 2, 3, 5 and any other unlisted value leave every label unchanged.
    switch (item) {
    case 0:
        StrtChnLbl->setText(QString::number(v.Start));
        // The end label shows the last shown channel: Start 100 and Width 256 give 355.
        EndChnLbl->setText(QString::number(v.Start + v.Width - 1));
        break;
    case 1:
        ChnLbl->setText(QString::number(v.Cursor));
        CntLbl->setText(CountText(Renderer.CountAt(slot, v.Cursor)));
        EgnLbl->setText(EnergyText(s, v.Cursor));
        break;
    case 4:
        KEV->setText(QString::fromStdString(hal::GetText(d.McaSetup.EnergyUnit)));
        break;
    case 6: {
        const RoiAreaTexts a = RoiAreas(d.Spectra[std::size_t(slot)].data(), s, s.CurrentRoi);
        NETLbl->setText(a.Net);
        GRSLbl->setText(a.Gross);
        break;
    }
    case 7:
        // When ModeText has no text for these settings, Label8 keeps its previous text.
        if (const auto t = ModeText(s))
            Label8->setText(*t);
        break;
    case 8:
        Label9->setText(MemSizeText(s));
        lblTUnit->setText(TimeUnitText(s));
        break;
    case 9:
        Label17->setText(QString::number(PresetValue(s)));
        break;
    case 10:
        lblStartTime->setText(StartTimeText(s));
        break;
    case 11:
        // Item 11 always shows slot 1's start time, while item 10 shows the displayed slot's.
        lblStartTime->setText(StartTimeText(d.Slots[1]));
        break;
    default:
        break;
    }
}

} // namespace halmon
