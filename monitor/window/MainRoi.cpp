// MainRoi.cpp - the main window: ROI editing, ROI attributes and ROI files.
#include "Main.h"

#include "ChngRColUnit.h"
#include "ComUnit.h"
#include "DialogFilter.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "NumericEditGuard.h"
#include "RoiClearUnit.h"
#include "RoiFile.h"
#include "SaveFileDialog.h"
#include "Win.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace halmon {
namespace {

// Both the ROI open and save dialogs use this filter, which lists ROI files first and then every
// file.
const QString RoiFilter = hal::DialogFilter(QStringLiteral("Roi File(*.roi)|*.roi|All(*.*)|*.*"));

// Sets the ROI edits' active flag while either has the focus.
class RoiEditFocus : public QObject {
public:
    // The flag is held by reference, so it must live as long as the filter. The parent owns the
    // filter, and ServeRoi installs one instance on both edits.
    RoiEditFocus(int16_t &active, QObject *parent) : QObject(parent), Active(active) {}

protected:
    // When focus moves from the left edit to the right one, FocusOut writes 0 and FocusIn then
    // writes 1, so the flag ends at 1. Returning the base result lets every event still reach the
    // edit.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            Active = 1;
        else if (event->type() == QEvent::FocusOut)
            Active = 0;
        return QObject::eventFilter(watched, event);
    }

private:
    // ShowRoiEdits leaves the edits untouched while this is nonzero, so a number being typed is
    // not replaced by the stored edge.
    int16_t &Active;
};

} // namespace

void TMainForm::ServeRoi()
{
    Serve("ROIAttr1", &TMainForm::ROIAttr1Click);
    Serve("ROIRead1", &TMainForm::ROIRead1Click);
    Serve("ROIWrite1", &TMainForm::ROIWrite1Click);
    Serve("ROIClear1", &TMainForm::ROIClear1Click);

    DispLchEdit = findChild<QLineEdit *>(QStringLiteral("DispLchEdit"));
    DispRchEdit = findChild<QLineEdit *>(QStringLiteral("DispRchEdit"));
    // One filter serves both edits, and the flag it sets stands for "either edit has focus".
    auto *focus = new RoiEditFocus(RoiEditActive, this);
    for (QLineEdit *e : {DispLchEdit, DispRchEdit}) {
        e->setMaxLength(5);
        e->setFrame(false);
        e->installEventFilter(focus);
        hal::NumericEditGuard::Attach(e);
        MarkServed(e);
        // Return in DispRchEdit passes true and return in DispLchEdit passes false. Either way the
        // typed number becomes the next ROI point.
        connect(e, &QLineEdit::returnPressed, this, [this, e] { RoiEditEnter(e == DispRchEdit); });
    }
    MarkServed(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox1Change);
    auto *autoRoi = findChild<QCheckBox *>(QStringLiteral("AutoRoiCheck"));
    MarkServed(autoRoi);
    connect(autoRoi, &QCheckBox::toggled, this, &TMainForm::AutoRoiCheckClick);
    auto *set = findChild<QPushButton *>(QStringLiteral("Button5"));
    auto *clear = findChild<QPushButton *>(QStringLiteral("Button6"));
    // Only Button6 gets a Tag here. Button5's property is not set in this code, and an unset
    // property reads as 0, which SetROIButton takes as placing a point.
    clear->setProperty("Tag", 1);
    for (QPushButton *b : {set, clear}) {
        MarkServed(b);
        connect(b, &QPushButton::clicked, this, [this, b] { SetROIButton(b->property("Tag").toInt()); });
    }
}

// The ROI is clamped to 1..RoiCount-1, so entry 0 is never returned. A stored 0 gives 1, and a
// value past the end gives the last ROI.
int TMainForm::CurrentRoiOf(int slot) const
{
    const int r = ComData->Slots[std::size_t(std::clamp(slot, 0, SlotCount - 1))].CurrentRoi;
    return std::clamp(r, 1, hal::RoiCount - 1);
}

// Each ROI takes two calls. The first stores the cursor as the pending start and as the low edge.
// The second writes both edges in order. For example, a first point at 300 and a second at 120
// give low 120 and high 300. For slot 1, McaSetup is updated too, and trend page 0 follows the
// edges.
void TMainForm::SetROIPoint()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    // Clamping the counter to 0..RoiCount-2 keeps k inside 1..RoiCount-1, so points never land in
    // ROI 0.
    RoiCounter = int16_t(std::clamp<int>(RoiCounter, 0, hal::RoiCount - 2));
    const int k = RoiCounter + 1;
    const auto ki = std::size_t(k);
    const int32_t c = std::clamp<int32_t>(d.Views[std::size_t(slot)].Cursor, 0, hal::MaxChannels - 1);
    TDrawState &st = Renderer.State;
    if (st.RoiStartPending != '1') {
        // The first point is kept as pending state, so channel 0 is a first point like any other.
        s.CurrentRoi = int16_t(k);
        d.McaSetup.CurrentRoi = int16_t(k);
        s.RoiLow[ki] = int16_t(c);
        if (slot == 1)
            d.McaSetup.RoiLow[ki] = int16_t(c);
        st.RoiStartCh = c;
        st.RoiStartPending = '1';
        return;
    }
    // The start channel was kept from the first call, so the two points may come from different
    // cursor moves or typed values.
    const int32_t first = st.RoiStartCh;
    s.RoiLow[ki] = int16_t(std::min(first, c));
    s.RoiHigh[ki] = int16_t(std::max(first, c));
    if (slot == 1) {
        d.McaSetup.RoiLow[ki] = s.RoiLow[ki];
        d.McaSetup.RoiHigh[ki] = s.RoiHigh[ki];
    }
    if (frmTrend) {
        hal::TrendPageRecord &p = frmTrend->Pages[0];
        p.RoiLow[ki] = s.RoiLow[ki];
        p.RoiHigh[ki] = s.RoiHigh[ki];
        // Only ROIs up to TrendRois have trend entries. Those arrays begin at ROI 1, hence the
        // index ki-1.
        if (k <= hal::TrendRois) {
            frmTrend->RoiShown[0][ki - 1] = 1;
            frmTrend->RoiHasData[0][ki - 1] = 1;
            frmTrend->SyncTrendChecks();
            frmTrend->RedrawTrendRois();
        }
    }
    st.RoiStartPending = '0';
    // With auto sequence on, the counter moves to k so the next pair of points fills ROI k+1. At
    // the last ROI the counter stays, so further points redefine that ROI. The blocker keeps
    // ComboBox1Change from moving the cursor.
    if (AutoSequence) {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(k - 1);
        if (k < hal::RoiCount - 1)
            RoiCounter = int16_t(k);
    }
    s.RoiDisplay = 0;
    ToggleROIDisplay();
}

// Tag 0 adds a point. After the first point only the start mark is drawn, and after the second the
// filled ROI is drawn. Any other tag opens the clear dialog.
void TMainForm::SetROIButton(int tag)
{
    if (tag == 0) {
        SetROIPoint();
        if (Renderer.State.RoiStartPending == '1')
            Renderer.DrawRoiStartMark();
        else
            Renderer.DrawROIFill(ComData ? ComData->CurSlot : 0);
        Blit();
    } else {
        ROIClear1Click();
    }
    ShowRoiEdits();
}

// The redraw and the refresh of the edits run whether or not the dialog was accepted.
void TMainForm::ROIClear1Click()
{
    if (!ComData)
        return;
    ClearRoiDialog();
    ComData->RedrawAll = 1;
    Renderer.DrawSpectrum(ComData->CurSlot);
    Renderer.DrawROIFill(ComData->CurSlot);
    ShowRoiEdits();
    Blit();
}

// Returns false when the dialog is cancelled. The first choice clears every ROI and sends the
// counter, the combo box and the current ROI back to ROI 1. The second choice clears only the
// current ROI.
bool TMainForm::ClearRoiDialog()
{
    if (!ComData)
        return false;
    hal::TClearRoiDlg dlg(this);
    dlg.CaptionText = Msg(75);
    dlg.FirstText = Msg(76);
    dlg.SecondText = Msg(77);
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return false;
    if (dlg.FirstChoice) {
        ClearRois(0);
        RoiCounter = 0;
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(0);
        const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
        ComData->Slots[std::size_t(slot)].CurrentRoi = 1;
        ComData->McaSetup.CurrentRoi = 1;
    } else {
        ClearRois(CurrentRoiOf(ComData->CurSlot));
    }
    return true;
}

// roi 0 clears every entry, entry 0 included. Any other value clears that single ROI, and only if
// it is defined. Low 0 with high 50 still counts as defined and is cleared.
void TMainForm::ClearRois(int roi)
{
    TComData &d = *ComData;
    hal::SlotSettings &s = d.Slots[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))];
    const int first = roi == 0 ? 0 : roi, last = roi == 0 ? hal::RoiCount - 1 : roi;
    if (roi != 0 && s.RoiLow[std::size_t(roi)] < 1 && s.RoiHigh[std::size_t(roi)] < 1)
        return; // a ROI that is not defined is left alone
    for (int n = first; n <= last; ++n) {
        const auto i = std::size_t(n);
        s.RoiLow[i] = s.RoiHigh[i] = 0;
        d.McaSetup.RoiLow[i] = d.McaSetup.RoiHigh[i] = 0;
        if (frmTrend)
            frmTrend->Pages[0].RoiLow[i] = frmTrend->Pages[0].RoiHigh[i] = 0;
    }
    // A pending first point of a cleared ROI goes with it.
    if (roi == 0 || roi == RoiCounter + 1)
        Renderer.State.RoiStartPending = '0';
    if (!frmTrend)
        return;
    bool touched = false;
    // The trend loop starts at 1 because ROI 0 has no trend entry. For a single ROI above
    // TrendRois the loop is empty, touched stays false, and the trend window is not redrawn.
    for (int n = std::max(first, 1); n <= std::min(last, hal::TrendRois); ++n) {
        frmTrend->RoiShown[0][std::size_t(n - 1)] = 0;
        frmTrend->RoiHasData[0][std::size_t(n - 1)] = 0;
        touched = true;
    }
    if (touched) {
        frmTrend->SyncTrendChecks();
        frmTrend->RedrawTrendRois();
    }
}

// Combo index 0 is ROI 1. A defined ROI puts the cursor on its left edge. The view scrolls left
// when that edge lies before the view start; otherwise CursorToRight is used. An undefined ROI
// only becomes the current one.
void TMainForm::ComboBox1Change(int index)
{
    if (!ComData || index < 0)
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const int k = std::clamp(index + 1, 1, hal::RoiCount - 1);
    s.CurrentRoi = int16_t(k);
    d.McaSetup.CurrentRoi = int16_t(k);
    if (s.RoiLow[std::size_t(k)] != 0 || s.RoiHigh[std::size_t(k)] != 0) {
        const int32_t left = s.RoiLow[std::size_t(k)];
        d.Views[std::size_t(slot)].Cursor = left;
        if (left < d.Views[std::size_t(slot)].Start)
            CursorToLeft(left);
        else
            CursorToRight(left);
    }
    d.RedrawAll = 1;
    ShowRoiEdits();
}

void TMainForm::ShowRoiEdits()
{
    if (RoiEditActive || !ComData || !DispLchEdit)
        return;
    const TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const auto k = std::size_t(CurrentRoiOf(slot));
    const QRgb back = Renderer.PaletteColour(s.RoiColor[k]); // out-of-range indices give black
    // The text colour follows the background, white on dark ROI colours and black otherwise, so
    // the numbers stay readable.
    const QRgb text = IsDarkColour(back) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (QLineEdit *e : {DispLchEdit, DispRchEdit}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, text);
        e->setPalette(pal);
    }
    DispLchEdit->setText(QString::number(s.RoiLow[k]));
    DispRchEdit->setText(QString::number(s.RoiHigh[k]));
}

// This does nothing while ROIs are hidden, and it skips ROIs whose high edge is 0. With the cursor
// at 150, ROI 2 at 100-200 and ROI 5 at 140-160, ROI 5 is chosen.
void TMainForm::SelectRoiAtCursor(int slot)
{
    if (!ComData)
        return;
    slot = std::clamp(slot, 0, SlotCount - 1);
    hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    if (s.RoiDisplay == 0)
        return;
    const int32_t c = ComData->Views[std::size_t(slot)].Cursor;
    int found = 0;
    for (int i = 1; i < hal::RoiCount; ++i)
        if (s.RoiHigh[std::size_t(i)] != 0 && s.RoiLow[std::size_t(i)] <= c && c <= s.RoiHigh[std::size_t(i)])
            found = i; // overlapping ROIs: the highest number wins
    if (found == 0)
        return;
    s.CurrentRoi = int16_t(found);
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(found - 1);
    ShowRoiEdits();
}

// Empty text is ignored. A number below the slot's memory size moves the cursor there and becomes
// the next ROI point, so two Enters define a ROI.
void TMainForm::RoiEditEnter(bool right)
{
    if (!ComData)
        return;
    QLineEdit *e = right ? DispRchEdit : DispLchEdit;
    if (e->text().isEmpty())
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    bool ok = false;
    const int32_t v = e->text().toInt(&ok);
    if (ok && v < hal::MemoryChannels(d.Slots[std::size_t(slot)])) {
        d.Views[std::size_t(slot)].Cursor = v;
        SetROIPoint();
        if (Renderer.State.RoiStartPending == '1')
            Renderer.DrawRoiStartMark();
        else
            Renderer.DrawROIFill(slot);
        Blit();
        return;
    }
    d.NotifyMessage(QStringLiteral("Input error"), Msg(10), 'W');
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    // On bad input the edit gets back the stored edge of McaSetup's current ROI, clamped to
    // 1..RoiCount-1.
    const auto k = std::size_t(std::clamp<int>(d.McaSetup.CurrentRoi, 1, hal::RoiCount - 1));
    e->setText(QString::number(right ? s.RoiHigh[k] : s.RoiLow[k]));
}

void TMainForm::ROIAttr1Click()
{
    if (!ComData)
        return;
    TChngRoiColDlg dlg(*ComData, this);
    dlg.setWindowTitle(Msg(73));
    dlg.Label1->setText(Msg(74));
    dlg.Slot = int16_t(ComData->CurSlot);
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return;
    // The trend window reloads the ROI info of both pages, so colour changes made in the dialog
    // reach it too.
    RedrawSPC();
    if (frmTrend) {
        frmTrend->LoadTrendRoiInfo(0);
        frmTrend->LoadTrendRoiInfo(1);
        frmTrend->RedrawTrend();
    }
}

void TMainForm::ROIRead1Click()
{
    if (!ComData)
        return;
    // The result of the read is not checked, so the ROI display is switched on even after a cancel
    // or a failed read.
    ReadROIFile(ComData->CurSlot);
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    ComData->Slots[std::size_t(slot)].RoiDisplay = 1;
    ComData->McaSetup.RoiDisplay = 1;
    CheckROIOnOff(1);
    ComData->RedrawAll = 1;
    RedrawSPC();
}

void TMainForm::ROIWrite1Click()
{
    if (ComData)
        WriteROIFile(ComData->CurSlot);
}

// Returns 1 when no file is chosen, -2 when the read fails and 0 when it succeeds. It always works
// on the displayed slot.
int TMainForm::ReadROIFile(int)
{
    TComData &d = *ComData;
    const QString name =
        win::CurrentPrompter().OpenFileName(QStringLiteral("Load KIVO format SPC ROI data"), QString(), RoiFilter);
    if (name.isEmpty())
        return 1;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    QString why;
    if (!hal::ReadRoiFile(name, s, &why)) {
        d.NotifyMessage(QStringLiteral("Open File error"),
                        Msg(78) + QStringLiteral("\n\n") + FileAndReason(name, OpenFailureReason(name, why)), 'E');
        return -2;
    }
    // After a load, the edges and colours go to trend page 0, and every trend ROI is marked as
    // having data and shown.
    if (frmTrend) {
        hal::TrendPageRecord &p = frmTrend->Pages[0];
        for (int n = 1; n < hal::RoiCount; ++n) {
            p.RoiLow[std::size_t(n)] = s.RoiLow[std::size_t(n)];
            p.RoiHigh[std::size_t(n)] = s.RoiHigh[std::size_t(n)];
            p.RoiColor[std::size_t(n)] = s.RoiColor[std::size_t(n)];
        }
        for (int n = 0; n < hal::TrendRois; ++n) {
            frmTrend->RoiHasData[0][std::size_t(n)] = 1;
            frmTrend->RoiShown[0][std::size_t(n)] = 1;
        }
        frmTrend->SyncTrendChecks();
        frmTrend->RedrawTrendRois();
    }
    return 0;
}

// Returns 0 both when cancelled and when written, and -2 when the file cannot be saved. The
// written data is the displayed slot's ROI record.
int TMainForm::WriteROIFile(int)
{
    TComData &d = *ComData;
    // The write asks its own question about the file it writes (the name with ".roi" added); No
    // shows the dialog again.
    const QString name = hal::AskSaveFileName(
        QStringLiteral("Save KIVO format SPC Roi data"), QString(), RoiFilter,
        [](const QString &chosen) { return hal::DefaultExtension(chosen, QStringLiteral(".roi")); },
        [&d, this](const QString &) { return d.ConfirmMessage(Msg(81), Msg(80), 'X'); });
    if (name.isEmpty())
        return 0;
    // The folder is remembered before the write, so it is kept even if the save then fails.
    FileDialogs.LastWriteDir = QFileInfo(name).absolutePath();
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    if (!hal::SaveFileReplacing(name, hal::EncodeRoiFile(d.Slots[std::size_t(slot)]))) {
        d.NotifyMessage(QStringLiteral("Open File error"), Msg(79), 'E');
        return -2;
    }
    return 0;
}

} // namespace halmon
