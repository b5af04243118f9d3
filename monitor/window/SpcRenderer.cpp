// SpcRenderer.cpp - the spectrum view renderer.
#include "SpcRenderer.h"

#include "Readouts.h"


#include <algorithm>
#include <cmath>

namespace halmon {

namespace {

constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Gray = 0xFF808080;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Black = 0xFF000000;

int ClampInt(int64_t v, int64_t lo, int64_t hi) { return int(std::clamp(v, lo, hi)); }

// Full scale from the table, bounded to the table.
double VfsAt(const TComData &d, int step)
{
    return d.VfsTable[std::size_t(std::clamp(step, 0, int(d.VfsTable.size()) - 1))];
}

// The linear rows of a trace, H - 1 - trunc(((count - O) * H) / V), not yet held within T .. B,
// without a 64-bit division per channel (the trace's largest cost): a plain loop of double
// arithmetic that the compiler vectorises. Returns false, leaving the rows to the integer rule,
// for images of 2^17 rows or more or out-of-range T and B.
//
// Why it is exact: counts are first held within [lo, hi], a range chosen so that every count
// beyond it gives a row beyond the same one of T and B as the held count does (rows fall as
// counts rise), so holding within T .. B and the test against T give the same result. Then
// |(count - O) * H| < 2^50 is exact in double, and the quotient Q = |num| / V is below 2^19. The
// product with the rounded 1 / V is within 1.0001 * 2^-33 of Q; a quotient that is not whole is
// at least 1 / V > 2^-31 away from the next whole number, so adding 2^-32 before truncation
// lifts an exact multiple that came out low and never pushes any other quotient to the next
// whole number.
// Whether any of the first n values is v.
bool AnyAt(const int32_t *values, int n, int32_t v)
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        found |= values[i] == v;
    return found != 0;
}

// The vertical segment of every point of a step outline in pixel rows, inclusive: from the
// previous point's row up to its own, its own excluded; empty (lo > hi) when the row stays.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(HAL_NO_TARGET_CLONES)
__attribute__((target_clones("avx2", "default")))
#endif
void StepSegments(const int32_t *rows, int32_t *lo, int32_t *hi, int n)
{
    for (int i = 1; i < n; ++i) {
        const int32_t a = rows[i - 1] + 1, b = rows[i] + 1;
        lo[i] = a == b ? INT32_MAX : std::min(a, b + 1);
        hi[i] = a == b ? INT32_MIN : std::max(a, b - 1);
    }
}

// The remembered rows (held within T .. B; a negative count below B, drawn in blue) and
// columns (trunc(i X + 1)) of the first n points.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(HAL_NO_TARGET_CLONES)
__attribute__((target_clones("avx2", "default")))
#endif
void PlacePoints(const int32_t *counts, const int32_t *rows, int32_t *xOut, int32_t *yOut, int n, int top, int bottom,
                 float xScale)
{
    for (int i = 0; i < n; ++i) {
        int row = rows[i];
        row = row < top ? top : row;
        row = bottom < row ? bottom : row;
        yOut[i] = counts[i] < 0 ? bottom + 1 : row;
    }
    for (int i = 0; i < n; ++i)
        xOut[i] = int(float(i) * xScale + 1.0f); // truncation toward zero
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(HAL_NO_TARGET_CLONES)
// Compiled twice, for AVX2 and for the baseline, and chosen at load time: the same IEEE
// operations on twice as many lanes (no fused multiply-add), so the rows are identical.
__attribute__((target_clones("avx2", "default")))
#endif
bool LinearRowsFast(const int32_t *counts, int32_t *rows, int n, int64_t offset, int64_t vfs, int top, int bottom,
                    int64_t height)
{
    constexpr int64_t Limit = int64_t(1) << 17;
    if (height >= Limit || std::abs(int64_t(top)) >= Limit || std::abs(int64_t(bottom)) >= Limit || vfs < 1)
        return false;
    const int64_t reach = height + std::max(std::abs(int64_t(top)), std::abs(int64_t(bottom))) + 2;
    const double hi = double((vfs * reach + height - 1) / height); // rows below -reach + H
    const double lo = -hi;                                         // rows above reach + H
    const double od = double(offset), hd = double(height), inv = 1.0 / double(vfs);
    const int last = int(height - 1);
    for (int i = 0; i < n; ++i) {
        double d = double(counts[i]) - od;
        d = d < lo ? lo : d;
        d = hi < d ? hi : d;
        const double num = d * hd;
        const double q = double(int(std::fabs(num) * inv + 0x1p-32)); // trunc(|num| / V)
        rows[i] = last - int(std::copysign(q, num));
    }
    return true;
}

} // namespace

TSpcRenderer::TSpcRenderer(TComData *data) : Data(data) { Resize(64, 64); }

void TSpcRenderer::Resize(int width, int height)
{
    Image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    Image.fill(Black);
}

const ViewParams &TSpcRenderer::Shown() const { return D().Views[std::size_t(Slot(D().CurSlot))]; }

// ---- colours -------------------------------------------------------------------------------

QRgb TSpcRenderer::PaletteColour(int index) const
{
    if (index < 0 || index >= int(D().Palette.size()))
        return Black;
    return 0xFF000000u | QRgb(D().Palette[std::size_t(index)] & 0xFFFFFF);
}

QRgb TSpcRenderer::RoleColour(Role role) const
{
    const int slot = Slot(D().CurSlot);
    const int half = (slot == 0 || slot == 5 || slot == 6) ? 5 : 0;
    return PaletteColour(D().Slots[std::size_t(slot)].ColorIndex[std::size_t(half + int(role))]);
}


// ---- count-to-row --------------------------------------------------------------------------

int32_t TSpcRenderer::CountAt(int slot, int channel) const
{
    if (slot < 0 || slot >= SlotCount || channel < 0 || channel >= hal::MaxChannels)
        return 0;
    return D().Spectra[std::size_t(slot)][std::size_t(channel)];
}

int64_t TSpcRenderer::LinearRow(int64_t top, int32_t count, const ViewParams &v) const
{
    // A full scale below 1 (a damaged record) is drawn as 1 count.
    const int64_t vfs = std::max<int64_t>(v.Vfs, 1);
    return top - ((int64_t(count) - v.YOffset) * H()) / vfs;
}

int64_t TSpcRenderer::LogRow(int32_t count) const
{
    return hal::LogRow(count, State.OneLevel, H(), D().Ln10, State.YScale);
}

int64_t TSpcRenderer::MarkRow(int32_t count) const
{
    return LinearView() ? LinearRow(H(), count, Shown()) : LogRow(count);
}

int64_t TSpcRenderer::TraceRow(int slot, int32_t count) const
{
    return LinearView() ? LinearRow(H() - 1, count, D().Views[std::size_t(Slot(slot))]) : LogRow(count);
}

// ---- grids ---------------------------------------------------------------------------------

void TSpcRenderer::DrawLogGrid(int decades)
{
    Touch();
    const int h = H(), w = W();
    Canvas.PenColour = RoleColour(Grid);
    Canvas.PenDotted = false;
    Line(0, h - 1, w, h - 1);
    State.OneLevel = hal::LogOneLevel(h, decades);
    if (D().Slots[std::size_t(Slot(D().CurSlot))].GridOn != 0)
        hal::DrawLogDecades(Canvas, decades, RoleColour(Grid));
}

void TSpcRenderer::DrawLinearGrid(int divisions)
{
    Touch();
    const int h = H(), w = W();
    Canvas.PenColour = RoleColour(Grid);
    Canvas.PenDotted = false;
    Line(0, h - 1, w, h - 1);
    if (D().Slots[std::size_t(Slot(D().CurSlot))].GridOn != 0)
        hal::DrawLinearDivisions(Canvas, divisions, RoleColour(Grid));
}

// ---- trace ---------------------------------------------------------------------------------

void TSpcRenderer::SetViewColours()
{
    Touch();
    const QRgb bg = RoleColour(Background);
    State.WindowColour = bg;
    if (Hooks.ViewColours)
        Hooks.ViewColours(bg);
    FillRect(0, 0, W(), H(), bg);
    Readout(5);
}

void TSpcRenderer::DrawSpectrum(int slot)
{
    Touch();
    slot = Slot(slot);
    const ViewParams &view = Shown();
    const hal::SlotSettings &setup = D().McaSetup;
    const int h = H(), w = W();
    const int n = std::clamp(view.Width, 0, hal::MaxChannels);
    // The scales are set up by the first drawing too, not only by a full redraw: the display
    // thread draws while the start-up connect runs, before the start-up asks for a full redraw,
    // and the ROIs and trace would otherwise be placed by scales never made for this view.
    if (D().RedrawAll == 1 || State.BottomY < State.TopY) {
        D().RedrawAll = 0;
        D().FullScale = view.Linear != 0 ? VfsAt(D(), D().VfsStep) : double(std::max<int16_t>(setup.LogDecades, 1));
        State.YScale = double(h - 2) / D().FullScale;
        State.TopY = 1;
        State.BottomY = h - 3;
        float x = n > 0 ? float(w - 3) / float(n) : 0.0f;
        State.XScale = x == 0.0f ? 1.0f : x;
        State.ChPerPixel = std::max(1.0f / State.XScale, 1.0f);
        State.EndCh = view.Start + view.Width - 1;
        SetViewColours();
        for (int item : {0, 2, 4, 5, 7, 8, 9})
            Readout(item);
        DrawCursor();
        Readout(1);
    }

    const bool lineMode = setup.LineMode == 1;
    const QRgb traceColour = (State.OverlapShown == 1 && slot == 7) ? RoleColour(Overlap) : RoleColour(Trace);
    Canvas.PenDotted = false;
    const bool linear = view.Linear != 0;
    const int top = State.TopY, bottom = State.BottomY;
    const float xs = State.XScale;
    auto &xs_ = TraceX[std::size_t(slot)];
    auto &ys_ = TraceY[std::size_t(slot)];
    // Invariants of the count-to-row rule, hoisted out of the per-channel loop.
    const ViewParams &own = D().Views[std::size_t(slot)];
    const int64_t offset = own.YOffset, vfs = std::max<int64_t>(own.Vfs, 1), hh = h;
    const int32_t *counts = D().Spectra[std::size_t(slot)].data();
    const int start = view.Start;
    // Pass 1: row and column of every point, in plain loops the compiler vectorises. Rows are
    // formed in scratch rows first and remembered, like the columns, only up to the cut of the
    // automatic full scale, so the channels after a cut keep what they had.
    int drawn = State.StopDraw == 1 ? 0 : n; // points drawn
    int32_t *rowOut = RowScratch.data();
    // The counts of the view; channels past the last one count 0 (the view may run past it).
    const int inside = std::clamp(hal::MaxChannels - start, 0, drawn);
    const int before = std::clamp(-start, 0, inside);
    const int32_t *viewCounts = counts + std::clamp(start, 0, hal::MaxChannels);
    if (before > 0 || inside < drawn) {
        int32_t *copy = CountScratch.data();
        std::fill(copy, copy + before, 0);
        if (inside > before)
            std::copy(counts + (start + before), counts + (start + inside), copy + before);
        std::fill(copy + inside, copy + drawn, 0);
        viewCounts = copy;
    }
    // Rows before holding.
    if (linear && !LinearRowsFast(viewCounts, rowOut, drawn, offset, vfs, top, bottom, hh)) {
        for (int i = 0; i < drawn; ++i) {
            const int64_t row = (hh - 1) - ((int64_t(viewCounts[i]) - offset) * hh) / vfs;
            rowOut[i] = int(std::clamp<int64_t>(row, INT32_MIN + 2, INT32_MAX - 2));
        }
    } else if (!linear) {
        for (int i = 0; i < drawn; ++i)
            rowOut[i] = int(std::clamp<int64_t>(LogRow(viewCounts[i]), INT32_MIN + 2, INT32_MAX - 2));
    }
    if (linear && setup.AutoScale == 1) {
        // Above T the automatic full scale (a linear-view setting) ends the trace at the first
        // such point; otherwise, and in a logarithmic view, the point is held at T.
        int highest = INT32_MAX;
        for (int i = 0; i < drawn; ++i)
            highest = std::min(highest, rowOut[i]);
        if (highest < top)
            for (int i = 0; i < drawn; ++i)
                if (rowOut[i] < top) {
                    drawn = i;
                    break;
                }
    }
    int32_t *px_ = xs_.data(), *py_ = ys_.data();
    PlacePoints(viewCounts, rowOut, px_, py_, drawn, top, bottom, xs);

    // Pass 2: the points. Only a negative count lies at B + 1, so the row tells the colour.
    const int blueRow = bottom + 1;
    if (!lineMode) {
        for (int i = 0; i < drawn; ++i) {
            const int x = px_[i] + 2, y = py_[i] + 1;
            const QRgb colour = py_[i] == blueRow ? Blue : traceColour;
            SetPixel(x, y, colour);
            if (n < 512) {
                SetPixel(x, y + 1, colour);
                SetPixel(x + 1, y, colour);
                SetPixel(x + 1, y + 1, colour);
            }
        }
    } else if (drawn > 0 && !AnyAt(py_, drawn, blueRow)) {
        // The step outline in one colour (the usual case: no negative count). The segments of
        // each point are those of the loop below; their vertical limits are formed first in one
        // vectorised pass, then gathered per column.
        int32_t *segLo = RowScratch.data(), *segHi = CountScratch.data();
        StepSegments(py_, segLo, segHi, drawn);
        int prevX = px_[0] + 2, prevY = py_[0] + 1;
        SetPixel(prevX, prevY, traceColour);
        int spanX = prevX, lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 1; i < drawn; ++i) {
            const int x = px_[i] + 2;
            if (x != prevX) {
                if (lo <= hi)
                    VSpan(spanX, lo, hi, traceColour);
                lo = INT32_MAX;
                hi = INT32_MIN;
                spanX = x;
                HSpan(py_[i - 1] + 1, std::min(prevX, x + 1), std::max(prevX, x - 1), traceColour);
                prevX = x;
            }
            lo = std::min(lo, segLo[i]);
            hi = std::max(hi, segHi[i]);
        }
        if (lo <= hi)
            VSpan(spanX, lo, hi, traceColour);
    } else if (drawn > 0) {
        // The step outline. Each point adds a horizontal segment at the previous pixel row from
        // the previous column up to its own column (excluded) and a vertical segment in its own
        // column from the previous pixel row up to its own (excluded). With several channels per
        // pixel column the vertical segments of one column form one unbroken walk, so the pixels
        // they set are one span: its limits are gathered per column (lo .. hi, inclusive) and the
        // span is written once when the column changes. Every segment is in the trace colour
        // except those ending at a negative count (blue): the gathered span is written before a
        // blue segment, so later segments still cover earlier ones as they would point by point.
        int prevX = px_[0] + 2, prevY = py_[0] + 1;
        SetPixel(prevX, prevY, py_[0] == blueRow ? Blue : traceColour);
        int spanX = prevX, lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 1; i < drawn; ++i) {
            const int x = px_[i] + 2, y = py_[i] + 1;
            const bool blue = py_[i] == blueRow;
            if (x != prevX || blue) {
                if (lo <= hi)
                    VSpan(spanX, lo, hi, traceColour);
                lo = INT32_MAX;
                hi = INT32_MIN;
                spanX = x;
                const QRgb c = blue ? Blue : traceColour;
                if (x != prevX)
                    HSpan(prevY, std::min(prevX, x + 1), std::max(prevX, x - 1), c);
                if (blue && y != prevY)
                    VSpan(x, std::min(prevY, y + 1), std::max(prevY, y - 1), Blue);
            }
            if (!blue) {
                // The segment prevY -> y without y; nothing when the row stays.
                const int segLo = y == prevY ? INT32_MAX : std::min(prevY, y + 1);
                const int segHi = y == prevY ? INT32_MIN : std::max(prevY, y - 1);
                lo = std::min(lo, segLo);
                hi = std::max(hi, segHi);
            }
            prevX = x;
            prevY = y;
        }
        if (lo <= hi)
            VSpan(spanX, lo, hi, traceColour);
    }
    if (drawn < n && State.StopDraw != 1) {
        // Cut by the automatic full scale: one step up, and the next repaint re-initialises.
        D().VfsStep = std::min(D().VfsStep + 1, 34);
        D().RedrawAll = 1;
        D().FullScale = VfsAt(D(), D().VfsStep);
        D().Views[std::size_t(slot)].Vfs = int32_t(std::trunc(D().FullScale));
        if (Hooks.ScaleRaised)
            Hooks.ScaleRaised();
    }
    State.StopDraw = 0;
}

void TSpcRenderer::ForgetTrace(int slot)
{
    slot = Slot(slot);
    TraceX[std::size_t(slot)].fill(0);
    TraceY[std::size_t(slot)].fill(0);
}

// ---- ROI and marks -------------------------------------------------------------------------

void TSpcRenderer::DrawROIFill(int slot)
{
    Touch();
    slot = Slot(slot);
    const hal::SlotSettings &s = D().Slots[std::size_t(slot)];
    if (s.RoiDisplay == 0)
        return;
    const ViewParams &view = Shown();
    const ViewParams &own = D().Views[std::size_t(slot)];
    const int h = H(), w = W();
    const float xs = State.XScale;
    const bool filled = xs > 1.0f;
    Canvas.PenDotted = false;
    // Line mode draws, per channel, a line from (x + 2, row + 2) down to (x + 2, H - 2), end
    // excluded: rows row + 2 .. H - 3, or, for a start below H - 2 (a row at B), the rows from
    // H - 1 up to the start (the line then runs upwards). The channels of one ROI that share a
    // pixel column are in one colour, so their lines are gathered into the highest start of each
    // kind and written once per column.
    const bool linear = LinearView();
    const int bottomRow = h - 2; // end row of every ROI line, excluded
    int lineX = 0, lineTop = INT32_MAX, lineLow = INT32_MIN;
    auto flush = [&](QRgb c) {
        if (lineTop < bottomRow)
            VSpan(lineX, lineTop, bottomRow - 1, c);
        if (lineLow > bottomRow)
            VSpan(lineX, bottomRow + 1, lineLow, c);
        lineTop = INT32_MAX;
        lineLow = INT32_MIN;
    };
    for (int r = 1; r < hal::RoiCount; ++r) {
        if (s.RoiHigh[std::size_t(r)] <= 0)
            continue;
        const QRgb c = PaletteColour(s.RoiColor[std::size_t(r)]);
        Canvas.PenColour = c;
        const int first = std::max<int>(s.RoiLow[std::size_t(r)], view.Start);
        const int last = std::min<int>(s.RoiHigh[std::size_t(r)], hal::MaxChannels - 1);
        // Linear rows of the ROI's channels by the trace's division-free rule (the marks' rule
        // is one row lower: H in place of H - 1, so T and B are shifted by one for it).
        const bool fastRows = linear && first >= 0 && first <= last &&
                              LinearRowsFast(D().Spectra[std::size_t(slot)].data() + first, RowScratch.data(),
                                             last - first + 1, own.YOffset, std::max<int64_t>(own.Vfs, 1),
                                             State.TopY - 1, State.BottomY - 1, h);
        for (int k = first; k <= last; ++k) {
            const int x = int(std::trunc(float(k - view.Start) * xs + 1.0f));
            if (x < 0)
                continue;
            if (x + 2 >= w)
                break;
            const int64_t raw = fastRows ? int64_t(RowScratch[std::size_t(k - first)]) + 1
                                         : (linear ? LinearRow(h, CountAt(slot, k), own) : LogRow(CountAt(slot, k)));
            const int row = ClampInt(raw, State.TopY, State.BottomY);
            if (filled) {
                FillRect(x + 2, row + 2, int(std::trunc(float(x) + 3.0f + xs)), h - 2, c);
                continue;
            }
            if (x + 2 != lineX) {
                flush(c);
                lineX = x + 2;
            }
            const int y0 = row + 2;
            if (y0 < bottomRow)
                lineTop = std::min(lineTop, y0);
            else if (y0 > bottomRow)
                lineLow = std::max(lineLow, y0);
        }
        flush(c);
    }
}

void TSpcRenderer::DrawRoiStartMark()
{
    Touch();
    const int slot = Slot(D().CurSlot);
    if (State.RoiStartPending != '1')
        return;
    const int left = std::clamp<int32_t>(State.RoiStartCh, 0, hal::MaxChannels - 1);
    const int x = int(std::trunc(float(left - Shown().Start) * State.XScale + 1.0f));
    const int64_t row = std::max<int64_t>(MarkRow(CountAt(slot, left)), State.TopY);
    Canvas.PenColour = (State.WindowColour & 0xFFFFFF) != 0 ? Gray : Silver;
    Canvas.PenDotted = false;
    Line(x + 2, int(std::min<int64_t>(row, State.BottomY)), x + 2, H() - 3);
}

void TSpcRenderer::DrawCursor()
{
    Touch();
    const ViewParams &view = Shown();
    const int d = int(std::trunc(float(view.Cursor - view.Start) * State.XScale));
    const int row = ClampInt(MarkRow(CountAt(Slot(D().CurSlot), view.Cursor)), State.TopY, State.BottomY);
    Canvas.PenDotted = false;
    Canvas.PenColour = RoleColour(Background);
    Line(State.CursorTickX + 3, State.CursorTickY, State.CursorTickX + 3, State.CursorTickY - 16);
    State.CursorTickX = d;
    Canvas.PenColour = RoleColour(CursorRole);
    if (row - 16 < State.TopY) {
        Line(d + 3, State.TopY, d + 3, State.TopY + 16);
        State.CursorTickY = State.TopY + 16;
    } else {
        Line(d + 3, row - 1, d + 3, row - 16);
        State.CursorTickY = row;
    }
}

void TSpcRenderer::DrawMarker(int channel)
{
    Touch();
    if (channel < 0 || channel >= hal::MaxChannels)
        return;
    const int x = int(std::trunc(float(channel - Shown().Start) * State.XScale)) + 3;
    const int row = ClampInt(MarkRow(CountAt(Slot(D().CurSlot), channel)), State.TopY, State.BottomY);
    hal::DrawMarkTick(Canvas, x, row, State.TopY, RoleColour(Overlap));
}

// ---- readouts on the image -----------------------------------------------------------------

namespace {

// The 18 blanks that clear a readout before its text, made once (nothing is allocated per repaint).
const QString &Blanks()
{
    static const QString blanks(18, u' ');
    return blanks;
}

} // namespace

void TSpcRenderer::DrawVfsReadout()
{
    const QRgb text = IsDarkColour(State.WindowColour) ? 0xFFFFFFFF : Black;
    DrawText(10, 8, Blanks(), text);
    DrawText(10, 8, VfsText(Shown(), D().McaSetup.VerticalScroll, D().McaSetup.AutoScale, D().VfsStep, D().VfsNames), text);
}

void TSpcRenderer::DrawTimesReadout()
{
    const hal::SlotSettings &s = D().Slots[std::size_t(Slot(D().CurSlot))];
    const TimesTexts t = TimesText(s);
    const bool dark = IsDarkColour(State.WindowColour);
    const QRgb highlight = dark ? 0xFFFFFF00 : 0xFF800000;
    const QRgb plain = dark ? 0xFFFFFFFF : Black;
    const int x0 = State.TimesX;
    if (!t.LiveBasis) {
        DrawText(x0, 8, Blanks(), plain);
        DrawText(x0, 20, Blanks(), plain);
    }
    const QRgb c1 = t.LiveBasis ? highlight : plain;
    DrawText(x0, 8, t.Label1, c1);
    DrawText(x0 + 28, 8, t.Value1, c1);
    if (t.HasRow2) {
        const QRgb c2 = t.LiveBasis ? plain : highlight;
        DrawText(x0, 20, t.Label2, c2);
        DrawText(x0 + 28, 20, t.Value2, c2);
    }
}

void TSpcRenderer::Readout(int item)
{
    if (!Data)
        return;
    if (item == 2)
        DrawVfsReadout();
    else if (item == 5)
        DrawTimesReadout();
    if (Hooks.Readout)
        Hooks.Readout(item);
}

// ---- repaints ------------------------------------------------------------------------------

void TSpcRenderer::RedrawBody()
{
    Touch();
    if (!Data)
        return;
    const QRgb bg = RoleColour(Background);
    FillRect(0, 0, W(), H(), bg);
    if (LinearView())
        DrawLinearGrid(5);
    else
        DrawLogGrid(D().McaSetup.LogDecades);
    DrawSpectrum(D().CurSlot);
    if (State.OverlapShown == 1)
        DrawSpectrum(7);
    DrawROIFill(D().CurSlot);
    Readout(6);
    if (State.RoiStartPending == '1')
        DrawRoiStartMark();
    DrawCursor();
    if (D().McaSetup.RightButtonFunc == '1') {
        const int group = D().CurSlot == 1 ? 1 : 0;
        for (int k = 0; k < 16; ++k)
            if (State.MarkerOn[group][k] == '1')
                DrawMarker(State.MarkerCh[k][group]);
    }
    for (int item : {1, 2, 5, 14})
        Readout(item);
}

void TSpcRenderer::RedrawTrendBody()
{
    Touch();
    if (!Data)
        return;
    FillRect(0, 0, W(), H(), RoleColour(Background));
    if (LinearView())
        DrawLinearGrid(5);
    else
        DrawLogGrid(D().McaSetup.LogDecades);
    DrawSpectrum(D().CurSlot);
    DrawROIFill(D().CurSlot);
    DrawCursor();
    for (int item : {1, 2, 6, 5, 14})
        Readout(item);
}

} // namespace halmon
