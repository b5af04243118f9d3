// MainPointer.cpp - the spectrum window's cursor moves, zoom, plot-control actions and pointer.
#include "Main.h"

#include "ComDataUnit.h"
#include "MainUnit.h"
#include "SpcPointer.h"
#include "ViewMath.h"
#include "Win.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace halmulti {

// ---- cursor and zoom ------------------------------------------------------------------------

namespace {

// Packs a view's start and width into the span that the hal cursor and zoom helpers take; the
// cursor always travels beside it as a separate argument.
hal::ViewSpan SpanOf(const hal::ViewParams &v) { return {v.Start, v.Width}; }

} // namespace

// Clamps first, so that the helper sees a view that lies inside the current memory. The helper
// returns the new cursor, the new start and whether the start moved. The second clamp restores the
// view rule after the move. Readout 0 (the start and end channel labels) is redrawn only when the
// view scrolled; readout 1 (cursor channel, count, energy) is redrawn on every move.
void TMainForm::CursorToLeft(int32_t channel)
{
    if (!ComData)
        return;
    ClampCursor();
    hal::ViewParams &v = ShownView();
    const hal::CursorMove m = hal::CursorToLeft(channel, SpanOf(v));
    v.Cursor = m.Cursor;
    v.Start = m.Start;
    ClampCursor();
    DrawCursor();
    if (m.StartMoved)
        UpdateDispItem(0);
    UpdateDispItem(1);
}

// Works like CursorToLeft. MemSize was refreshed by the ClampCursor just before, so the helper
// gets the shown slot's memory as its right-hand limit.
void TMainForm::CursorToRight(int32_t channel)
{
    if (!ComData)
        return;
    ClampCursor();
    hal::ViewParams &v = ShownView();
    const hal::CursorMove m = hal::CursorToRight(channel, SpanOf(v), MemSize);
    v.Cursor = m.Cursor;
    v.Start = m.Start;
    ClampCursor();
    DrawCursor();
    if (m.StartMoved)
        UpdateDispItem(0);
    UpdateDispItem(1);
}

// A click on the start-channel label steps the cursor one channel left, as the ',' key does.
void TMainForm::StrtChnLblClick()
{
    if (ComData)
        CursorToLeft(ShownView().Cursor - 1);
}

void TMainForm::EndChnLblClick()
{
    if (ComData)
        CursorToRight(ShownView().Cursor + 1);
}

// Both zoom actions share ZoomView and differ only in the hal function that computes the new span.
void TMainForm::ExpandView() { ZoomView(hal::ExpandView); }

void TMainForm::CompressView() { ZoomView(hal::CompressView); }

// The zoom function gets the current span, the cursor and the memory size, and returns a new start
// and width. The cursor is not moved here; if it now lies outside the view, the final ClampCursor
// recentres it.
void TMainForm::ZoomView(hal::ViewSpan (*zoom)(const hal::ViewSpan &, int32_t, int32_t))
{
    if (!ComData)
        return;
    ClampCursor();
    hal::ViewParams &v = ShownView();
    const hal::ViewSpan s = zoom(SpanOf(v), v.Cursor, MemSize);
    v.Start = s.Start;
    v.Width = s.Width;
    ClampCursor(); // a memory below 64 channels keeps the view inside it
}

// ---- plot controls --------------------------------------------------------------------------

void TMainForm::PlotCntrlButton(QObject *sender)
{
    // The button's "Tag" property picks the action. A button without that property gives 0, which
    // toggles the line mode.
    if (sender)
        PlotControl(sender->property("Tag").toInt());
}

// The decades and the step are clamped before the helper sees them, so it never indexes VfsTable
// outside its range. The result is true only when the step or the decades changed, which lets the
// arrow keys skip a redraw at either end of the range. Example: a box 402 rows high and a full
// scale of 1000 give 0.4 rows per count.
bool TMainForm::StepScale(int direction)
{
    TComData &d = *ComData;
    hal::SlotSettings &s0 = d.Slots[0];
    hal::ScaleState s;
    s.Linear = LinearView();
    s.LogDecades = int16_t(std::clamp<int>(s0.LogDecades, hal::MinLogDecades, hal::MaxLogDecades));
    s.VfsStep = std::clamp(d.VfsStep, hal::MinVfsStep, hal::MaxVfsStep);
    const hal::ScaleState n = hal::ScaleStep(s, direction, d.VfsTable);
    const bool changed = n.VfsStep != d.VfsStep || n.LogDecades != s0.LogDecades;
    d.VfsStep = n.VfsStep;
    s0.LogDecades = n.LogDecades;
    d.FullScale = n.FullScale;
    YScale = (SPCPntBox->height() - 2) / d.FullScale;
    return changed;
}

// Actions: 0 toggles the line mode, 1 switches between linear and logarithmic, 2 and 3 step the
// scale down and up, 4 expands and 5 compresses. Every manual scale or zoom turns auto scale off.
// Any other number returns without a redraw.
void TMainForm::PlotControl(int action)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    hal::SlotSettings &s0 = d.Slots[0];
    switch (action) {
    case 0:
        s0.LineMode = s0.LineMode == 1 ? 0 : 1;
        break;
    case 1:
        // Going to logarithmic sets the full scale to the default decade count and turns auto
        // scale off. Going to linear takes the full scale from the table at the clamped step and
        // turns auto scale on.
        if (LinearView()) {
            d.Views[0].Linear = 0;
            s0.LogDecades = hal::DefaultLogDecades;
            d.FullScale = hal::DefaultLogDecades;
            s0.AutoScale = 0;
        } else {
            d.Views[0].Linear = 1;
            d.VfsStep = std::clamp(d.VfsStep, hal::MinVfsStep, hal::MaxVfsStep);
            d.FullScale = d.VfsTable[std::size_t(d.VfsStep)];
            s0.AutoScale = 1;
        }
        YScale = (SPCPntBox->height() - 2) / d.FullScale;
        break;
    case 2:
    case 3:
        s0.AutoScale = 0;
        StepScale(action == 2 ? -1 : +1);
        break;
    case 4:
        s0.AutoScale = 0;
        ExpandView();
        break;
    case 5:
        s0.AutoScale = 0;
        CompressView();
        break;
    default:
        return;
    }
    Redraw();
}

// ---- pointer --------------------------------------------------------------------------------

int32_t TMainForm::PointerChannel(int x) const
{
    // Returns -1 when there is no data. Otherwise the hal helper maps the x pixel onto the shown
    // slot's view and its memory size.
    if (!ComData)
        return -1;
    const hal::ViewParams &v = ShownView();
    const int32_t mem = SlotMemSize(ComData->Slots[std::size_t(ShownSlot())]);
    return hal::PointerChannel(x, SPCPntBox->width(), v.Start, v.Width, mem);
}

void TMainForm::SPCPntBoxMouseDown(Qt::MouseButton button, int, int)
{
    // Focus moves to the one-pixel list so that the arrow keys pressed next are handled by
    // ListBox1KeyDown.
    ListBox1->setFocus(Qt::MouseFocusReason);
    if (button == Qt::LeftButton)
        LeftDown = 1;
}

// Acts only while a left-button drag is in progress, and ignores a negative channel. Only the
// cursor readouts and the tick are redrawn; the full repaint waits for the release.
void TMainForm::SPCPntBoxMouseMove(int x, int)
{
    if (LeftDown != 1)
        return;
    const int32_t ch = PointerChannel(x);
    if (ch < 0)
        return;
    ShownView().Cursor = ch;
    UpdateDispItem(1);
    DrawCursor();
    Blit();
}

// A left release ends the drag at the release point, and a right release adds a marker at the
// cursor. Either way the whole picture is then repainted, markers included.
void TMainForm::SPCPntBoxMouseUp(Qt::MouseButton button, int x, int)
{
    if (!ComData)
        return;
    if (button == Qt::LeftButton && LeftDown == 1) {
        LeftDown = 0;
        const int32_t ch = PointerChannel(x);
        if (ch >= 0) {
            ShownView().Cursor = ch;
            DrawCursor();
        }
    } else if (button == Qt::RightButton) {
        AddMarker();
    }
    Blit();
    RefreshSpectrumView();
}

void TMainForm::SPCPntBoxPaint()
{
    Blit();
    RefreshSpectrumView();
}

void TMainForm::AddMarker()
{
    if (!ComData)
        return;
    // k stays in 0..14. MarkerCount counts up to 14; from then on each new marker reuses entry 14
    // and beeps.
    const int k = std::clamp<int>(MarkerCount, 0, 14);
    MarkerOn[std::size_t(k)] = '1';
    MarkerCh[std::size_t(k)] = ShownView().Cursor;
    if (k < 14) {
        MarkerCount = int16_t(k + 1);
    } else if (frmMain && frmMain->Seams.Beep) {
        frmMain->Seams.Beep(0); // entry 14 takes every further marker
    } else {
        win::MessageBeep(0);
    }
}

} // namespace halmulti
