// MainView.cpp - the spectrum window's view: loading a slot, the repaint, the drawing routines and
// the readouts.
//
// Count-to-row rule of this window (H the image height, Y the rows per count): in a linear view
// the trace lies at H - trunc(count * Y) - 1 and the cursor, markers and ROI fill at
// H - trunc(count * Y); in a logarithmic view a count of 1 lies at OneLevel and any other at
// H - trunc(log10(count) * Y). Rows are then held within TopY .. BottomY.
#include "Main.h"

#include "ComDataUnit.h"
#include "Readouts.h"
#include "RoiArea.h"
#include "SlotFile.h"
#include "ViewColours.h"
#include "ViewMath.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmulti {

namespace {

constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000;
// Rows of the times readout's two lines; nothing else of the picture is drawn after it.
constexpr int TimesRow1 = 8, TimesRow2 = 20;
constexpr QRgb Yellow = 0xFFFFFF00, Maroon = 0xFF800000;
// The colours slot 0's default ColorIndex gives, for an index out of the palette.
constexpr int DefaultColourIndex[5] = {3, 7, 1, 1, 4};

// The 18 blanks are drawn in the background colour before a readout text, so that a longer earlier
// text at the same place is wiped out. The string is static, so it is built once.
const QString &Blanks()
{
    static const QString blanks(18, u' ');
    return blanks;
}

// Both the Window and the Base roles are set, so a widget that fills with either one gets c. A
// null widget is ignored.
void SetBackground(QWidget *w, QRgb c)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(c));
    p.setColor(QPalette::Base, QColor::fromRgb(c));
    w->setPalette(p);
}

} // namespace

// ---- slot and view --------------------------------------------------------------------------

int TMainForm::ShownSlot() const { return ComData ? std::clamp(ComData->CurSlot, 1, LastInstrument) : 1; }

// Needs ComData to be set: every caller checks it first. The slot is held in 1..LastInstrument by
// ShownSlot.
hal::ViewParams &TMainForm::ShownView() const { return ComData->Views[std::size_t(ShownSlot())]; }

// Only slot 0's view carries the linear flag, so every slot is shown with the same kind of scale.
bool TMainForm::LinearView() const { return ComData && ComData->Views[0].Linear != 0; }

// Mode 1 takes the PHA channel count and every other mode the MCS count. The result is held in
// 0..MaxChannels, so a negative setting gives a memory of 0.
int32_t TMainForm::SlotMemSize(const hal::SlotSettings &s)
{
    return std::clamp<int32_t>(s.Mode == 1 ? s.PhaChannels : s.McsChannels, 0, hal::MaxChannels);
}

// Roles used in this file: 0 trace, 1 background, 2 grid, 3 cursor, 4 markers. Only the low 24
// bits of the palette entry are kept, with full alpha added; an index outside the palette falls
// back to DefaultColourIndex.
QRgb TMainForm::RoleColour(int role) const
{
    role = std::clamp(role, 0, 4);
    if (!ComData)
        return Black;
    const TComData &d = *ComData;
    int index = d.Slots[0].ColorIndex[std::size_t(role)];
    if (index < 0 || index >= hal::PaletteSize)
        index = DefaultColourIndex[role];
    return 0xFF000000u | QRgb(d.Palette[std::size_t(index)] & 0xFFFFFF);
}

bool TMainForm::IsDarkColour(QRgb colour) { return hal::IsDarkColour(colour); }

// Gives 0 for any slot or channel out of range, so a view that runs past the memory end draws zero
// counts.
int32_t TMainForm::CountAt(int slot, int channel) const
{
    if (!ComData || slot < FirstInstrument || slot > LastInstrument || channel < 0 || channel >= hal::MaxChannels)
        return 0;
    return ComData->Spectra[std::size_t(slot)][std::size_t(channel)];
}

// Resets the slot's view to its whole memory with the cursor in the middle. Example: 1024 channels
// give start 0, width 1024 and cursor 512. The title and the comment field change only for the
// shown slot. RedrawAll makes the next DrawSpectrum recompute the scales. A VerticalScale of 99
// selects the logarithmic view, and any other value the linear one.
void TMainForm::LoadSlotView(int slot)
{
    if (!ComData || slot < 0 || slot > LastSlot)
        return;
    TComData &d = *ComData;
    d.RedrawAll = 1;
    const bool shown = slot == ShownSlot() && d.CurSlot == slot;
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const ConnRecord &conn = d.ConnRecords[std::size_t(slot)];
    if (shown) {
        QString caption = QStringLiteral("Network MCA monitoring program for windows. [ ");
        caption += conn.Reconnect == '1' ? QString::fromUtf8(hal::GetText(s.IpAddress).c_str()) + QStringLiteral(" ]")
                                         : QStringLiteral("?.?.?.? ]");
        setWindowTitle(caption);
    }
    const int32_t n = SlotMemSize(s);
    hal::ViewParams &v = d.Views[std::size_t(slot)];
    v.Cursor = n / 2;
    v.Start = 0;
    v.Width = std::max(n, 1); // a memory of 0 channels still divides by a width of 1
    d.Views[0].Linear = d.Slots[0].VerticalScale == 99 ? 0 : 1;
    if (shown && edtCmnt) {
        // The blocker keeps setText from sending the edit's change signals.
        const QSignalBlocker block(edtCmnt);
        edtCmnt->setText(QString::fromUtf8(hal::GetText(conn.FileComment).c_str()));
        edtCmnt->setStatusTip(edtCmnt->text());
    }
    ClampCursor();
}

// Also refreshes MemSize from the shown slot. Example: memory 256, width 300 and start 10 become
// width 256 and start 0, and a cursor of 400 moves to 128. A cursor at exactly start + width is
// kept.
void TMainForm::ClampCursor()
{
    if (!ComData)
        return;
    MemSize = SlotMemSize(ComData->Slots[std::size_t(ShownSlot())]);
    hal::ViewParams &v = ShownView();
    // The view stays inside the memory: 0 <= start <= start + width <= memory size.
    const int32_t limit = std::max(MemSize, 1);
    v.Width = std::clamp(v.Width, 1, limit);
    v.Start = std::clamp(v.Start, 0, limit - v.Width);
    if (v.Cursor < v.Start || v.Cursor > v.Start + v.Width)
        v.Cursor = v.Start + v.Width / 2;
}

// ---- rows -----------------------------------------------------------------------------------

int64_t TMainForm::MarkRow(int32_t count) const
{
    // Linear example: image height 400, YScale 0.5 and count 100 give row 350. In the logarithmic
    // view, a count of 1 uses OneLevel, which DrawLogGrid sets. A non-positive Ln10 in the data
    // falls back to log(10).
    const int h = Image1.height();
    if (LinearView())
        return h - hal::TruncClamped(double(count) * YScale);
    if (count == 1)
        return OneLevel;
    // As hal::LogRow, with the depths of the counts already drawn remembered.
    const double ln10 = ComData && ComData->Ln10 > 0 ? ComData->Ln10 : std::log(10.0);
    return h - LogDepths.Depth(count, ln10, YScale);
}

// In the linear view the trace lies one row above the row used for the cursor, markers and ROI
// fill.
int64_t TMainForm::TraceRow(int32_t count) const
{
    return LinearView() ? MarkRow(count) - 1 : MarkRow(count);
}

// The max keeps the range valid when BottomY (height − 3) falls below TopY on an image only a few
// rows high.
int32_t TMainForm::HeldRow(int64_t row) const
{
    return int32_t(std::clamp<int64_t>(row, TopY, std::max(TopY, BottomY)));
}

// ---- repaint --------------------------------------------------------------------------------

void TMainForm::Blit()
{
    // Only schedules a repaint of the paint box from Image1; nothing is drawn into the image.
    if (SPCPntBox)
        SPCPntBox->update();
}

// With RedrawAll set, DrawSpectrum recomputes the scales and refills the image with the background
// before it draws the trace.
void TMainForm::Redraw()
{
    if (!ComData)
        return;
    ComData->RedrawAll = 1;
    DrawSpectrum(ComData->CurSlot);
    Blit();
}

// Takes a snapshot of everything the full repaint depends on; RefreshChangedView compares two of
// them. The times and the running state are zeroed in the snapshot, so that a change in them alone
// never forces a full repaint.
void TMainForm::TakeDrawnFrom(TDrawnFrom &out) const
{
    const TComData &d = *ComData;
    const int slot = ShownSlot();
    out.Settings0 = hal::EncodeHeader(d.Slots[0]);
    // The times have a repaint of their own, and the state is not shown.
    hal::SlotSettings shown = d.Slots[std::size_t(slot)];
    shown.LiveTime = shown.RealTime = 0;
    shown.Running = 0;
    out.Shown = hal::EncodeHeader(shown);
    out.Palette = d.Palette;
    out.Counts = d.Spectra[std::size_t(slot)];
    out.MarkerOn = MarkerOn;
    out.MarkerCh = MarkerCh;
    const hal::ViewParams &v = ShownView();
    out.CurSlot = d.CurSlot;
    out.Start = v.Start;
    out.Width = v.Width;
    out.Cursor = v.Cursor;
    out.Linear = d.Views[0].Linear;
    out.VfsStep = d.VfsStep;
    out.FullScale = d.FullScale;
    out.YScale = YScale;
    out.Ln10 = d.Ln10;
    out.XScale = XScale;
    out.ChPerPixel = ChPerPixel;
    out.TopY = TopY;
    out.BottomY = BottomY;
    out.OneLevel = OneLevel;
    out.CursorTickX = CursorTickX;
    out.CursorTickY = CursorTickY;
    out.StopDraw = StopDraw;
    out.TimesX0 = TimesX0();
    out.RedrawAll = d.RedrawAll;
    out.PendingPicture = PendingPicture;
    out.Size = Image1.size();
}

// Uses the same pass record as DrawTimesReadout, so the times compared are the times that were
// drawn.
std::pair<int32_t, int32_t> TMainForm::ShownTimes() const
{
    const hal::SlotSettings s = PassRecord(*ComData, ShownSlot());
    return {s.LiveTime, s.RealTime};
}

// Runs on the timer. It repaints fully when nothing has been drawn yet, when the image changed
// since the last drawing, or when the snapshot differs. If only the times changed, it restores the
// saved strip under them and draws the times again. DrawnKey is taken after drawing, so the next
// comparison sees the image as left here.
void TMainForm::RefreshChangedView()
{
    if (!ComData || Image1.isNull())
        return;
    TakeDrawnFrom(Now);
    if (!HaveDrawn || Image1.cacheKey() != DrawnKey || !(Now == Drawn)) {
        RefreshSpectrumView();
        return;
    }
    const auto times = ShownTimes();
    if (times == DrawnTimes)
        return; // the same picture again
    // Only the times changed: their rows as the full repaint had them before it drew the times,
    // then the times, as that repaint would have drawn them now.
    ++TimesRepaints;
    Canvas.Touch();
    // Row length in bytes: the strip's width times the 4 bytes of a QRgb.
    const int top = TimesRow1, bytes = int(UnderTimes.width() * sizeof(QRgb));
    for (int y = 0; y < UnderTimes.height(); ++y)
        std::memcpy(Canvas.Row(top + y), UnderTimes.constScanLine(y), std::size_t(bytes));
    UpdateDispItem(5);
    Blit();
    DrawnTimes = times;
    DrawnKey = Image1.cacheKey();
}

// The order matters. Background, grid, trace and ROI fill come first, then the ROI areas, cursor,
// markers and the cursor and scale readouts. The strip under the times is saved before the times
// are drawn, so that a times-only repaint can restore it. The clipboard copy for a pending 'F' or
// 'S' comes last, on the finished picture.
void TMainForm::RefreshSpectrumView()
{
    if (!ComData || Image1.isNull())
        return;
    TComData &d = *ComData;
    ++FullRepaints;
    TakeDrawnFrom(Drawn);
    Canvas.Touch();
    Canvas.FillRect(0, 0, Image1.width(), Image1.height(), RoleColour(1));
    if (LinearView())
        DrawLinearGrid(5);
    else
        DrawLogGrid(d.Slots[0].LogDecades);
    DrawSpectrum(d.CurSlot);
    DrawROIFill(d.CurSlot);
    UpdateDispItem(6);
    DrawCursor();
    for (std::size_t k = 0; k < MarkerOn.size(); ++k)
        if (MarkerOn[k] == '1')
            DrawMarker(MarkerCh[k]);
    for (int item : {1, 2})
        UpdateDispItem(item);
    const int timesEnd = std::min(TimesRow2 + hal::TSpcCanvas::TextRows, Image1.height());
    UnderTimes = Image1.copy(0, TimesRow1, Image1.width(), std::max(timesEnd - TimesRow1, 0));
    for (int item : {5, 14})
        UpdateDispItem(item);
    Blit();
    if (PendingPicture == 'F' || PendingPicture == 'S') {
        CopyImageToClipboard();
        PendingPicture = 0;
    }
    DrawnTimes = ShownTimes();
    DrawnKey = Image1.cacheKey();
    HaveDrawn = true;
}

// On RedrawAll the scales are recomputed. Example: image 402 × 1027 with full scale 1000 gives
// YScale 0.4; width 1024 gives XScale 1 and ChPerPixel 1, while width 4096 gives XScale 0.25 and
// ChPerPixel 4.
void TMainForm::DrawSpectrum(int slot)
{
    if (!ComData || Image1.isNull())
        return;
    TComData &d = *ComData;
    const hal::SlotSettings &s0 = d.Slots[0];
    const hal::ViewParams &view = ShownView();
    Canvas.Touch();
    const int h = Image1.height(), w = Image1.width();
    const int n = std::clamp(view.Width, 0, hal::MaxChannels);
    if (d.RedrawAll == 1) {
        d.RedrawAll = 0;
        d.VfsStep = std::clamp(d.VfsStep, hal::MinVfsStep, hal::MaxVfsStep);
        d.FullScale = LinearView() ? d.VfsTable[std::size_t(d.VfsStep)]
                                   : double(std::clamp<int16_t>(s0.LogDecades, hal::MinLogDecades, hal::MaxLogDecades));
        YScale = (h - 2) / d.FullScale;
        TopY = 1;
        BottomY = h - 3;
        // A width of 0, or an image only 3 pixels wide, gives XScale 1 instead of a scale of 0.
        const float x = n > 0 ? float(w - 3) / float(n) : 0.0f;
        XScale = x == 0.0f ? 1.0f : x;
        ChPerPixel = std::max(1.0f / XScale, 1.0f);
        SetViewColours();
        for (int item : {0, 2, 3, 4, 5, 7, 8, 9, 10})
            UpdateDispItem(item);
        DrawCursor();
        UpdateDispItem(1);
    }
    const QRgb colour = RoleColour(0);
    Canvas.PenColour = colour;
    // The pen is dotted unless LineMode is 1, while any nonzero LineMode draws connected lines.
    Canvas.PenDotted = s0.LineMode != 1;
    const bool lineMode = s0.LineMode != 0;
    // Trace positions are remembered per slot, with the index held in 0..LastInstrument.
    const std::size_t remembered = std::size_t(std::clamp(slot, 0, LastInstrument));
    int prevX = 0, prevRow = 0;
    // StopDraw set to 1 ends the loop early; it is reset to 0 after every pass.
    for (int i = 0; i < n && StopDraw != 1; ++i) {
        // Example: channel index 10 with XScale 0.25 gives trunc(3.5) = 3.
        const int x = int(hal::TruncClamped(double(float(i) * XScale + 1.0f)));
        const int32_t count = CountAt(slot, view.Start + i);
        int64_t row = TraceRow(count);
        if (row < TopY) {
            // The automatic full scale steps a linear view up and ends the trace here; a
            // logarithmic view has no larger step, so the point is held at the top.
            if (s0.AutoScale == 1 && LinearView()) {
                d.VfsStep = std::min(d.VfsStep + 1, hal::MaxVfsStep);
                d.RedrawAll = 1;
                break;
            }
            row = TopY;
        }
        const int r = int(std::min<int64_t>(row, BottomY)); // a negative count lies on B
        // Line mode draws a staircase: a horizontal line at the previous row, then a vertical line
        // to the new row. Dot mode draws a 2×2 block per channel when fewer than 512 channels are
        // shown.
        if (lineMode) {
            if (i == 0) {
                Canvas.SetPixel(x + 2, r + 1, colour);
            } else {
                Canvas.Line(prevX + 2, prevRow + 1, x + 2, prevRow + 1);
                Canvas.LineTo(x + 2, r + 1);
            }
        } else {
            Canvas.SetPixel(x + 2, r + 1, colour);
            if (n < 512) {
                Canvas.SetPixel(x + 2, r + 2, colour);
                Canvas.SetPixel(x + 3, r + 1, colour);
                Canvas.SetPixel(x + 3, r + 2, colour);
            }
        }
        TraceX[remembered][std::size_t(i)] = x;
        TraceY[remembered][std::size_t(i)] = r;
        prevX = x;
        prevRow = r;
    }
    StopDraw = 0;
}

// With the grid off, neither the baseline along the bottom row nor the divisions are drawn.
void TMainForm::DrawLinearGrid(int divisions)
{
    if (!ComData || ComData->Slots[0].GridOn == 0)
        return; // no grid, and no baseline either
    Canvas.Touch();
    Canvas.PenColour = RoleColour(2);
    Canvas.PenDotted = false;
    Canvas.Line(0, Image1.height() - 1, Image1.width(), Image1.height() - 1);
    hal::DrawLinearDivisions(Canvas, divisions, RoleColour(2));
}

// OneLevel is set before the grid check, because MarkRow needs it for a count of 1 even with the
// grid off.
void TMainForm::DrawLogGrid(int decades)
{
    decades = std::clamp(decades, int(hal::MinLogDecades), int(hal::MaxLogDecades));
    OneLevel = hal::LogOneLevel(Image1.height(), decades);
    if (!ComData || ComData->Slots[0].GridOn == 0)
        return;
    Canvas.Touch();
    Canvas.PenColour = RoleColour(2);
    Canvas.PenDotted = false;
    Canvas.Line(0, Image1.height() - 1, Image1.width(), Image1.height() - 1);
    hal::DrawLogDecades(Canvas, decades, RoleColour(2));
}

// Fills the whole image with the background and draws the times readout again onto it.
void TMainForm::SetViewColours()
{
    const QRgb bg = RoleColour(1);
    // The plot's panels and readouts; the menus, the status bar, the top strip and the control
    // panel keep the desktop's colours, so their texts stay readable on any background.
    hal::ApplyViewColours(*this, bg);
    SetBackground(SPCPntBox, bg);
    Canvas.Touch();
    Canvas.FillRect(0, 0, Image1.width(), Image1.height(), bg);
    UpdateDispItem(5);
}

// ROI 0 is skipped, as is any ROI whose high channel is at most 0. An ROI colour outside the
// palette takes the trace colour. Channels before the view are skipped, and the loop stops past
// the image's right edge. Each channel is filled from below its count down to row h − 2, as a
// rectangle when XScale exceeds 1 and as one line otherwise.
void TMainForm::DrawROIFill(int slot)
{
    if (!ComData || ComData->Slots[0].RoiDisplay == 0 || slot < FirstInstrument || slot > LastInstrument)
        return;
    const TComData &d = *ComData;
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const hal::ViewParams &view = ShownView();
    Canvas.Touch();
    const int h = Image1.height();
    for (int r = 1; r < hal::RoiCount; ++r) {
        if (s.RoiHigh[std::size_t(r)] <= 0)
            continue;
        const int ci = s.RoiColor[std::size_t(r)];
        const QRgb c = (ci >= 0 && ci < hal::PaletteSize) ? 0xFF000000u | QRgb(d.Palette[std::size_t(ci)] & 0xFFFFFF)
                                                          : RoleColour(0);
        Canvas.PenColour = c;
        Canvas.PenDotted = false;
        const int first = std::max<int>(s.RoiLow[std::size_t(r)], 0);
        const int last = std::min<int>(s.RoiHigh[std::size_t(r)], hal::MaxChannels - 1);
        for (int k = first; k <= last; ++k) {
            const int x = int(hal::TruncClamped(double(float(k - view.Start) * XScale + 1.0f)));
            if (x < 0)
                continue;
            if (x > Image1.width())
                break;
            const int row = HeldRow(MarkRow(CountAt(ShownSlot(), k)));
            if (XScale > 1.0f)
                Canvas.FillRect(x + 2, row + 2, int(hal::TruncClamped(double(float(x) + 3.0f + XScale))), h - 2, c);
            else
                Canvas.Line(x + 2, row + 2, x + 2, h - 2);
        }
    }
}

// First erases the previous tick with a 16-row line in the background colour, then draws the new
// tick. DrawMarkTick returns the tick's y, kept for the next erase. Example: cursor 512, start 0,
// width 1024 and image width 1027 give dx 512.
void TMainForm::DrawCursor()
{
    if (!ComData || Image1.isNull())
        return;
    const hal::ViewParams &view = ShownView();
    const int n = std::max(view.Width, 1);
    const int dx = int(hal::TruncClamped(double(view.Cursor - view.Start) * (double(Image1.width() - 3) / n)));
    const int row = HeldRow(MarkRow(CountAt(ShownSlot(), view.Cursor)));
    Canvas.Touch();
    Canvas.PenDotted = false;
    Canvas.PenColour = RoleColour(1);
    Canvas.Line(CursorTickX + 3, CursorTickY, CursorTickX + 3, CursorTickY - 16);
    CursorTickX = dx;
    CursorTickY = hal::DrawMarkTick(Canvas, dx + 3, row, TopY, RoleColour(3));
}

// Same x rule as the cursor, offset by 3. No earlier tick is erased here, so a marker disappears
// only with a full repaint.
void TMainForm::DrawMarker(int channel)
{
    if (!ComData || Image1.isNull() || channel < 0 || channel >= hal::MaxChannels)
        return;
    const hal::ViewParams &view = ShownView();
    const int n = std::max(view.Width, 1);
    const int x = int(hal::TruncClamped(double(channel - view.Start) * (double(Image1.width() - 3) / n))) + 3;
    const int row = HeldRow(MarkRow(CountAt(ShownSlot(), channel)));
    hal::DrawMarkTick(Canvas, x, row, TopY, RoleColour(4));
}

// ---- readouts -------------------------------------------------------------------------------

int TMainForm::TimesX0() const
{
    // The right edge of the count readout, over the paint box.
    const QPoint p = CntLbl->mapTo(Panel8, QPoint(CntLbl->width(), 0));
    // At least 50, so the labels drawn at x0 − 50 never start left of the image.
    return std::max(p.x() - SPCPntBox->x(), 50);
}

// Only the Linear field of the ViewParams is set for the text helper. The blanks are drawn first
// to wipe out a longer earlier text.
void TMainForm::DrawVfsReadout()
{
    const TComData &d = *ComData;
    const QRgb text = IsDarkColour(RoleColour(1)) ? White : Black;
    hal::ViewParams scale;
    scale.Linear = LinearView() ? 1 : 0;
    Canvas.DrawText(10, 8, Blanks(), text, RoleColour(1));
    Canvas.DrawText(10, 8, hal::VfsText(scale, '0', d.Slots[0].AutoScale, d.VfsStep, d.VfsNames), text, RoleColour(1));
}

void TMainForm::DrawTimesReadout()
{
    // The times of the pass drawn, not a newer status read for counts not read yet.
    const hal::SlotSettings s = PassRecord(*ComData, ShownSlot());
    // When the live time is the basis, the first line is highlighted; otherwise the second line
    // is, and both rows are blanked first. Labels start at x0 − 50 and values at x0 − 22.
    const hal::TimesTexts t = hal::TimesText(s, hal::TimesLayout::Controller);
    const QRgb bg = RoleColour(1);
    const bool dark = IsDarkColour(bg);
    const QRgb highlight = dark ? Yellow : Maroon;
    const QRgb plain = dark ? White : Black;
    const int x0 = TimesX0();
    if (!t.LiveBasis) {
        Canvas.DrawText(x0 - 50, TimesRow1, Blanks(), plain, bg);
        Canvas.DrawText(x0 - 50, TimesRow2, Blanks(), plain, bg);
    }
    const QRgb c1 = t.LiveBasis ? highlight : plain;
    const QRgb c2 = t.LiveBasis ? plain : highlight;
    Canvas.DrawText(x0 - 50, TimesRow1, t.Label1, c1, bg);
    Canvas.DrawText(x0 - 22, TimesRow1, t.Value1, c1, bg);
    Canvas.DrawText(x0 - 50, TimesRow2, t.Label2, c2, bg);
    Canvas.DrawText(x0 - 22, TimesRow2, t.Value2, c2, bg);
}

// Items: 0 start and end channels, 1 cursor channel, count and energy, 2 scale text on the image,
// 3 slot number, 4 energy unit, 5 times on the image, 6 ROI net and gross areas, 7 mode text, 8
// memory size, 9 preset time or sweeps, 10 time unit.
void TMainForm::UpdateDispItem(int item)
{
    if (!ComData)
        return;
    const TComData &d = *ComData;
    const int slot = ShownSlot();
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    const hal::ViewParams &v = ShownView();
    switch (item) {
    case 0:
        StrtChnLbl->setText(QString::number(v.Start));
        // Computed in 64 bits; start 0 with width 1024 shows 1023.
        EndChnLbl->setText(QString::number(int64_t(v.Start) + v.Width - 1));
        break;
    case 1:
        ChnLbl->setText(QString::number(v.Cursor));
        CntLbl->setText(hal::CountText(CountAt(slot, v.Cursor)));
        EgnLbl->setText(hal::EnergyText(s, v.Cursor));
        break;
    case 2:
        if (!Image1.isNull())
            DrawVfsReadout();
        break;
    case 3:
        lblMCANum->setText(QString::number(d.CurSlot));
        break;
    case 4:
        KEV->setText(QString::fromUtf8(hal::GetText(s.EnergyUnit).c_str()));
        break;
    case 5:
        if (!Image1.isNull())
            DrawTimesReadout();
        break;
    case 6: {
        // The areas of the current ROI; a ROI number out of 1..99 shows none.
        const hal::TRoiArea a = hal::RoiNetArea(d.Spectra[std::size_t(slot)].data(), s, s.CurrentRoi);
        NETLbl->setText(QString::asprintf("%ld", long(hal::TruncClamped(a.Net))));
        GRSLbl->setText(QString::asprintf("%ld", long(hal::TruncClamped(a.Gross))));
        break;
    }
    case 7:
        if (const auto mode = hal::ModeText(s); mode && (s.Mode == 1 || s.Mode == 2))
            Label8->setText(*mode);
        break;
    case 8:
        Label9->setText(QString::number(SlotMemSize(s)));
        break;
    case 9:
        Label17->setText(QString::number(s.Mode == 1 ? s.PresetTime : s.PresetSweeps));
        break;
    case 10: {
        // Mode 1 takes names from index 8 on, so PhaTimeUnit 2 gives entry 10. Other modes take
        // entries 0..7 by dwell unit. An index out of range shows an empty label.
        const int unit = s.Mode == 1 ? 8 + s.PhaTimeUnit : s.McsDwellUnit;
        const bool inRange = s.Mode == 1 ? (s.PhaTimeUnit >= 0 && unit < int(d.TimeUnitNames.size()))
                                         : (unit >= 0 && unit < 8);
        lblTUnit->setText(inRange ? d.TimeUnitNames[std::size_t(unit)] : QString());
        break;
    }
    default:
        break; // 11..14: nothing
    }
}

} // namespace halmulti
