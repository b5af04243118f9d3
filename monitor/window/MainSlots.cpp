// MainSlots.cpp - the main window: slot selection and what follows the displayed slot.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "DispThread.h"
#include "Forms.h"
#include "PathUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>

namespace halmon {

// ---- slot selection ------------------------------------------------------------------------

int32_t TMainForm::DisplayedMemSize() const
{
    if (!ComData)
        return 0;
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    return std::min(hal::MemoryChannels(ComData->Slots[std::size_t(slot)]), hal::MaxChannels);
}

void TMainForm::SelectSPCButton(QObject *sender)
{
    if (!sender)
        return;
    SelectSPC(sender->property("Tag").toInt());
    LayoutSPCView();
}

void TMainForm::SelectSPC(int slot)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    SetConnectState(4);
    d.RedrawAll = 1;
    const int previous = std::clamp(d.CurSlot, 0, SlotCount - 1);
    switch (slot) {
    case 0:
        d.CurSlot = 0;
        d.Slots[0].McaNumber = 0;
        SetConnectState(3);
        break;
    case 1:
        d.CurSlot = 1;
        d.McaSetup.McaNumber = int16_t(d.McaNo);
        if (d.Connected)
            SetConnectState(5);
        d.Slots[1].McaNumber = 1;
        UpdateDispItem(11);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        d.CurSlot = slot;
        if (slot >= 5)
            SetConnectState(4);
        d.Slots[std::size_t(slot)].McaNumber = int16_t(slot);
        break;
    default:
        break; // the displayed slot stays
    }
    const int s = std::clamp(d.CurSlot, 0, SlotCount - 1);
    hal::SlotSettings &rec = d.Slots[std::size_t(s)];
    // View check: a view wider than the new slot's memory starts over with the whole memory.
    // The slot's own channel count by its mode is compared and kept, so an MCS slot's PHA size
    // is not overwritten.
    const int n = hal::MemoryChannels(rec);
    if (d.Views[std::size_t(previous)].Width > n) {
        ViewParams &v = d.Views[std::size_t(s)];
        v.Start = 0;
        v.Width = std::clamp(n, 1, hal::MaxChannels);
        v.Cursor = int32_t(std::trunc(v.Width * 0.5));
        d.ViewStart = v.Start;
        d.ViewWidth = v.Width;
    }
    ShowRoiGroupCaption();
    ClampCursor();
    Renderer.DrawSpectrum(s);
    Renderer.DrawROIFill(s);
    SetConnectState(3);
    CheckROIOnOff(rec.RoiDisplay);
    if (s == 0) {
        SetPaintBoxHint();
    } else {
        SPCPntBox->setStatusTip(d.SlotNames[std::size_t(s)]); // the name without the comment suffix
    }
    RefreshSlotButtons();
    Blit();
    ShowSlotComment(s);
    UpdateDispItem(10);
}

void TMainForm::RefreshSlotButtons()
{
    if (!ComData)
        return;
    for (QRadioButton *b : SlotButtons) {
        if (b && b->property("Tag").toInt() == ComData->CurSlot && !b->isChecked()) {
            const QSignalBlocker block(b);
            b->setChecked(true);
        }
    }
}

void TMainForm::SetPaintBoxHint()
{
    if (!ComData)
        return;
    StatusBar1->clearMessage();
    // The long hint (after the design's "|") is the status tip shown while the pointer rests on
    // the plot: the slot's name and the file comment suffix.
    const int s = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    SPCPntBox->setStatusTip(ComData->SlotNames[std::size_t(s)] + ComData->SlotNames[7]);
}

void TMainForm::ShowRoiGroupCaption()
{
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("grpROI")); g && ComData)
        g->setTitle(QStringLiteral("MCA#") + QString::number(ComData->CurSlot) + QStringLiteral(" ROI inf."));
}

void TMainForm::CheckROIOnOff(int flag)
{
    if (QAction *a = Action("ROIONOFF1"))
        a->setChecked(flag != 0);
}

void TMainForm::ShowSlotComment(int slot)
{
    if (!ComData)
        return;
    const QString comment =
        QString::fromStdString(hal::GetText(ComData->Slots[std::size_t(std::clamp(slot, 0, SlotCount - 1))].Comment));
    edtCmnt->setText(comment);
    edtCmnt->setToolTip(PlainToolTip(comment));
}

void TMainForm::LayoutSPCView()
{
    if (!DispThreadPtr || !ComData)
        return;
    ShowVerticalScroll();
    SetupYScrollBar();
    if (Renderer.W() != SPCPntBox->width() || Renderer.H() != SPCPntBox->height()) {
        Renderer.Resize(SPCPntBox->width(), SPCPntBox->height());
        ComData->RedrawAll = 1;
    }
}

} // namespace halmon
