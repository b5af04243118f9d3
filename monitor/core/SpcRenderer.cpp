// SpcRenderer.cpp - the spectrum view renderer.
#include "SpcRenderer.h"

#include "Readouts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halmon {

namespace {

// Opaque colours in QRgb form (alpha 0xFF). Blue marks channels with a negative count, and Gray
// and Silver are used for the ROI start mark.
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Gray = 0xFF808080;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Black = 0xFF000000;

// Clamps in 64 bits before narrowing, so a row far outside the image cannot wrap. For example, a
// row of -5 with bounds 1..61 gives 1.
int ClampInt(int64_t v, int64_t lo, int64_t hi) { return int(std::clamp(v, lo, hi)); }

// Full scale from the table, bounded to the table.
double VfsAt(const TComData &d, int step)
{
    // The step is clamped to the table's index range. For example, with 35 entries a step of 40
    // reads entry 34, and a step of -2 reads entry 0.
    return d.VfsTable[std::size_t(std::clamp(step, 0, int(d.VfsTable.size()) - 1))];
}

} // namespace

// A 64 x 64 image exists from construction, so drawing before the first real Resize has pixels to
// write.
TSpcRenderer::TSpcRenderer(TComData *data) : Data(data) { Resize(64, 64); }

void TSpcRenderer::Resize(int width, int height)
{
    // A width or height below 1 is raised to 1 so the image is never null. The old drawing is
    // discarded and the new image starts black until the next repaint.
    Image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    Image.fill(Black);
}

void TSpcRenderer::Touch()
{
    // bits() detaches the image when a copy of it is alive (and runs the image cache hooks), so
    // it is asked once per drawing routine, not once per pixel.
    Bits = Image.bits();
    // The stride is read together with the pointer, because a Resize changes both.
    Stride = Image.bytesPerLine();
}

// The view parameters (start, width, scale) of the current slot. The drawing routines position
// channels with these.
const ViewParams &TSpcRenderer::Shown() const { return D().Views[std::size_t(Slot(D().CurSlot))]; }

// ---- raster primitives ---------------------------------------------------------------------

void TSpcRenderer::SetPixel(int x, int y, QRgb c)
{
    // Writes outside the image are dropped, so callers may pass clipped coordinates.
    if (x < 0 || y < 0 || x >= Image.width() || y >= Image.height())
        return;
    Row(y)[x] = c;
}

// Draws from the pen position to (x1, y1) in PenColour and leaves the end point unplotted. When
// PenDotted is set, only every other pixel is drawn, counted from the start point.
void TSpcRenderer::LineTo(int x1, int y1)
{
    // The pen moves before any clipping test, so the next segment starts at (x1, y1) even if this
    // one was wholly off the image.
    const int x0 = PenX, y0 = PenY;
    PenX = x1;
    PenY = y1;
    const int w = Image.width(), h = Image.height();
    // Horizontal run. For example, x0 = 0 and x1 = 4 dotted plots x = 0 and 2, and x0 = 4 and x1 =
    // 0 plots 4 and 2.
    if (y0 == y1) {
        if (y0 < 0 || y0 >= h)
            return;
        QRgb *row = Row(y0);
        const int step = x1 > x0 ? 1 : -1;
        for (int x = x0, i = 0; x != x1; x += step, ++i)
            if (x >= 0 && x < w && (!PenDotted || (i & 1) == 0))
                row[x] = PenColour;
        return;
    }
    // Vertical run, with the same end-point and dot rules as the horizontal one.
    if (x0 == x1) {
        if (x0 < 0 || x0 >= w)
            return;
        const int step = y1 > y0 ? 1 : -1;
        for (int y = y0, i = 0; y != y1; y += step, ++i)
            if (y >= 0 && y < h && (!PenDotted || (i & 1) == 0))
                Row(y)[x0] = PenColour;
        return;
    }
    // Any other slope (none of the view's own lines has one): Bresenham, end point excluded.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0, i = 0;
    // The loop stops on reaching (x1, y1) without plotting it, matching the two straight cases.
    while (x != x1 || y != y1) {
        if (!PenDotted || (i & 1) == 0)
            SetPixel(x, y, PenColour);
        ++i;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Right and bottom are exclusive and are clipped to the image. A left edge past the right edge
// fills nothing, because the fill ends at max(left, right).
void TSpcRenderer::FillRect(int left, int top, int right, int bottom, QRgb c)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Image.width());
    bottom = std::min(bottom, Image.height());
    for (int y = top; y < bottom; ++y) {
        QRgb *row = Row(y);
        std::fill(row + left, row + std::max(left, right), c);
    }
}

namespace {

// The readouts' font as cell masks of the printable ASCII characters, rendered once without
// antialiasing: drawing a text is then a copy of cells in two colours, as on a bitmap.
struct GlyphCache {
    // The cell height is fixed at 14 rows. The width comes from the font's advance of '0', which
    // is the same for every glyph of a fixed-pitch font.
    static constexpr int First = 32, Last = 126, CellH = 14;
    int CellW = 7;
    std::vector<uint8_t> Masks; // (Last - First + 1) cells of CellW x CellH, 1 = ink

    GlyphCache()
    {
        // An 11-pixel fixed-pitch font without antialiasing, so each sheet pixel is either fully
        // lit or dark.
        QFont font(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(11);
        font.setStyleStrategy(QFont::NoAntialias);
        CellW = std::max(QFontMetrics(font).horizontalAdvance(QLatin1Char('0')), 1);
        const int count = Last - First + 1;
        // All 95 glyphs are drawn side by side on one sheet, white on black, each in its own
        // CellW-wide slot.
        QImage sheet(CellW * count, CellH, QImage::Format_RGB32);
        sheet.fill(Qt::black);
        {
            QPainter p(&sheet);
            p.setFont(font);
            p.setPen(Qt::white);
            for (int c = First; c <= Last; ++c)
                p.drawText(QRect((c - First) * CellW, 0, CellW, CellH), Qt::AlignLeft | Qt::AlignTop,
                           QString(QChar(c)));
        }
        // Cell-major layout: the mask of character c, row y, column x sits at (c * CellH + y) *
        // CellW + x. A red value above 127 counts as ink.
        Masks.assign(std::size_t(count * CellW * CellH), 0);
        for (int c = 0; c < count; ++c)
            for (int y = 0; y < CellH; ++y)
                for (int x = 0; x < CellW; ++x)
                    Masks[std::size_t((c * CellH + y) * CellW + x)] =
                        qRed(sheet.pixel(c * CellW + x, y)) > 127 ? 1 : 0;
    }
    // Characters outside 32..126, including non-ASCII ones, are drawn as '?'.
    const uint8_t *Cell(char32_t ch) const
    {
        if (ch < char32_t(First) || ch > char32_t(Last))
            ch = U'?';
        return &Masks[std::size_t(int(ch - char32_t(First)) * CellH * CellW)];
    }
};

const GlyphCache &Glyphs()
{
    // Built on the first call only, then shared by every renderer.
    static const GlyphCache cache; // needs the GUI application's fonts: built at the first text
    return cache;
}

} // namespace

// Draws fixed-width cells left to right from (x, y), clipping each pixel. Every pixel of a cell is
// written, either in the text colour or in the background role colour.
void TSpcRenderer::DrawText(int x, int y, const QString &text, QRgb colour)
{
    Touch();
    // Opaque on the background colour, so a text covers what was there.
    const GlyphCache &g = Glyphs();
    // Taken from the current slot at each call, so text follows a colour change without rebuilding
    // the cache.
    const QRgb bg = RoleColour(Background);
    const int w = Image.width(), h = Image.height();
    int cx = x;
    for (const QChar ch : text) {
        const uint8_t *cell = g.Cell(ch.unicode());
        for (int yy = 0; yy < GlyphCache::CellH; ++yy) {
            const int py = y + yy;
            if (py < 0 || py >= h)
                continue;
            QRgb *row = Row(py);
            for (int xx = 0; xx < g.CellW; ++xx) {
                const int px = cx + xx;
                if (px >= 0 && px < w)
                    row[px] = cell[yy * g.CellW + xx] ? colour : bg;
            }
        }
        cx += g.CellW;
        // Characters whose cell would start past the right edge are not drawn.
        if (cx >= w)
            break;
    }
}

// ---- colours -------------------------------------------------------------------------------

QRgb TSpcRenderer::PaletteColour(int index) const
{
    // An index outside the palette gives black. Only the low 24 bits of the palette entry are used
    // as RGB, and alpha is forced opaque: 0x12FF0000 becomes 0xFFFF0000.
    if (index < 0 || index >= int(D().Palette.size()))
        return Black;
    return 0xFF000000u | QRgb(D().Palette[std::size_t(index)] & 0xFFFFFF);
}

QRgb TSpcRenderer::RoleColour(Role role) const
{
    // Slots 0, 5 and 6 take their colour indexes from entry 5 onward, and every other slot from
    // entry 0. The role value is added to that base.
    const int slot = Slot(D().CurSlot);
    const int half = (slot == 0 || slot == 5 || slot == 6) ? 5 : 0;
    return PaletteColour(D().Slots[std::size_t(slot)].ColorIndex[std::size_t(half + int(role))]);
}

bool TSpcRenderer::IsDarkColour(QRgb c)
{
    // Only the exact RGB values listed count as dark. The readouts then use white text on them and
    // black text on any other colour.
    switch (c & 0xFFFFFF) {
    case 0x000000: case 0x800000: case 0xFF0000: case 0x008000: case 0x808000:
    case 0x000080: case 0x800080: case 0x008080: case 0x808080: case 0x0000FF:
        return true;
    default:
        return false;
    }
}

// ---- count-to-row --------------------------------------------------------------------------

int32_t TSpcRenderer::CountAt(int slot, int channel) const
{
    // A slot or channel out of range counts as 0, so marks at odd channels fall on the zero row.
    if (slot < 0 || slot >= SlotCount || channel < 0 || channel >= hal::MaxChannels)
        return 0;
    return D().Spectra[std::size_t(slot)][std::size_t(channel)];
}

// Row = top - (count - YOffset) * H / Vfs, with C++ truncating division. For example, top 99, H
// 100, offset 0, Vfs 1000 and count 500 give 99 - 50 = 49. Counts above Vfs give rows above the
// top, which callers clamp.
int64_t TSpcRenderer::LinearRow(int64_t top, int32_t count, const ViewParams &v) const
{
    // A full scale below 1 (a damaged record) is drawn as 1 count.
    const int64_t vfs = std::max<int64_t>(v.Vfs, 1);
    return top - ((int64_t(count) - v.YOffset) * H()) / vfs;
}

int64_t TSpcRenderer::LogRow(int32_t count) const
{
    // A count of 1 is placed at the row DrawLogGrid stored. That row is only meaningful after a
    // log grid has been drawn.
    if (count == 1)
        return State.OneLevel;
    // Ln10 is used when positive and otherwise ln 10 is computed. The result is subtracted from
    // H() after truncation.
    return H() - int64_t(std::trunc(hal::LogScale(count, 0.0, D().Ln10 > 0 ? D().Ln10 : std::log(10.0), State.YScale)));
}

// Marks measure linear rows from H(), one row below the trace's H() - 1, and use the shown view's
// offset and scale.
int64_t TSpcRenderer::MarkRow(int32_t count) const
{
    return LinearView() ? LinearRow(H(), count, Shown()) : LogRow(count);
}

int64_t TSpcRenderer::TraceRow(int slot, int32_t count) const
{
    // Traces use the given slot's own offset and full scale, so an overlap slot keeps its own
    // vertical scale.
    return LinearView() ? LinearRow(H() - 1, count, D().Views[std::size_t(Slot(slot))]) : LogRow(count);
}

// ---- grids ---------------------------------------------------------------------------------

void TSpcRenderer::DrawLogGrid(int decades)
{
    // The solid baseline at the last row is drawn even with the grid off.
    Touch();
    const int h = H(), w = W();
    // With dec as the number of decades, g is the whole-pixel decade height: h = 300 and dec = 3
    // give g = 100.
    const int dec = std::max(decades, 1); // no decades (a damaged record) draws one
    PenColour = RoleColour(Grid);
    PenDotted = false;
    Line(0, h - 1, w, h - 1);
    const double g = double(h / dec);
    // For h = 300 and g = 100: trunc(300 - 30) = 270, (300 - 270) / 2 = 15, and the row is 300 -
    // 15 = 285, halfway between the bottom and the first tick.
    const int oneLevel = h - (h - int(std::trunc(h - 0.3 * g))) / 2;
    // Without a grid the row of count 1 is still stored, so LogRow stays defined.
    if (D().Slots[std::size_t(Slot(D().CurSlot))].GridOn == 0) {
        State.OneLevel = oneLevel;
        return;
    }
    PenDotted = true;
    // Each decade gets eight dotted 8-pixel ticks at these fractions of g above its lower line.
    static const double ticks[] = {0.3, 0.477, 0.6, 0.69, 0.778, 0.845, 0.903, 0.954};
    for (int i = 0; i < dec; ++i) {
        const double m = h - g * i;
        // Decade 0 has no dotted line of its own because the solid baseline already marks it.
        if (i > 0)
            Line(0, int(std::trunc(m)), w, int(std::trunc(m)));
        for (double k : ticks) {
            const int y = int(std::trunc(m - g * k));
            Line(0, y, 8, y);
            // The same value as the grid-off branch, stored once on the first tick of the first
            // decade.
            if (i == 0 && k == ticks[0])
                State.OneLevel = oneLevel;
        }
    }
    // The pen is left solid for the solid lines drawn after the grid.
    PenDotted = false;
}

void TSpcRenderer::DrawLinearGrid(int divisions)
{
    Touch();
    const int h = H(), w = W();
    const int div = std::max(divisions, 1);
    PenColour = RoleColour(Grid);
    PenDotted = false;
    Line(0, h - 1, w, h - 1);
    if (D().Slots[std::size_t(Slot(D().CurSlot))].GridOn == 0)
        return;
    // Whole pixels per division. For example, h = 250 and 5 divisions give 50, with ticks at 5, 10
    // and so on up to 45 above each division line.
    const int g = h / div;
    PenDotted = true;
    for (int i = 0; i < div; ++i) {
        const int y = int(std::trunc(double(h) - double(i) * g));
        if (i > 0)
            Line(0, y, w, y);
        for (int t = 1; t <= 9; ++t) {
            const int ty = y - int(std::trunc(g * (t * 0.1)));
            Line(0, ty, 8, ty);
        }
    }
    PenDotted = false;
}

// ---- trace ---------------------------------------------------------------------------------

void TSpcRenderer::SetViewColours()
{
    // The background is stored in WindowColour, which later picks the readout text colour and the
    // ROI start mark colour. The hook gets the same colour, then the image is cleared to it.
    Touch();
    const QRgb bg = RoleColour(Background);
    State.WindowColour = bg;
    if (Hooks.ViewColours)
        Hooks.ViewColours(bg);
    FillRect(0, 0, W(), H(), bg);
    Readout(5);
}

// Draws one slot's counts channel by channel. On a pending full redraw it first recomputes the
// scales, clears the view and redraws the readouts and cursor.
void TSpcRenderer::DrawSpectrum(int slot)
{
    Touch();
    slot = Slot(slot);
    const ViewParams &view = Shown();
    const hal::SlotSettings &setup = D().McaSetup;
    const int h = H(), w = W();
    const int n = std::clamp(view.Width, 0, hal::MaxChannels);
    // The full redraw runs once per request because the flag is cleared right away. The auto-scale
    // branch below sets it again.
    if (D().RedrawAll == 1) {
        D().RedrawAll = 0;
        // Linear views take the full scale from the table; log views use the decade count, at
        // least 1. For example, h = 302 with 3 decades gives YScale 100 px per decade.
        D().FullScale = view.Linear != 0 ? VfsAt(D(), D().VfsStep) : double(std::max<int16_t>(setup.LogDecades, 1));
        State.YScale = double(h - 2) / D().FullScale;
        State.TopY = 1;
        State.BottomY = h - 3;
        // Pixels per channel: w = 1027 and 1024 channels give 1.0. With no channels the scale
        // falls back to 1.
        float x = n > 0 ? float(w - 3) / float(n) : 0.0f;
        State.XScale = x == 0.0f ? 1.0f : x;
        State.ChPerPixel = std::max(1.0f / State.XScale, 1.0f);
        State.EndCh = view.Start + view.Width - 1;
        SetViewColours();
        // The readouts are redrawn after the clear, and readout 1 after the new cursor.
        for (int item : {0, 2, 4, 5, 7, 8, 9})
            Readout(item);
        DrawCursor();
        Readout(1);
    }

    const bool lineMode = setup.LineMode == 1;
    // Slot 7 takes the overlap colour while the overlap is shown.
    const QRgb traceColour = (State.OverlapShown == 1 && slot == 7) ? RoleColour(Overlap) : RoleColour(Trace);
    PenDotted = false;
    const bool linear = view.Linear != 0;
    const int top = State.TopY, bottom = State.BottomY;
    const float xs = State.XScale;
    // Each slot's last drawn x and row per channel. Line mode joins each channel to the previous
    // one stored here.
    auto &xs_ = TraceX[std::size_t(slot)];
    auto &ys_ = TraceY[std::size_t(slot)];
    // Invariants of the count-to-row rule, hoisted out of the per-channel loop.
    const ViewParams &own = D().Views[std::size_t(slot)];
    // The row rule uses the drawn slot's own offset and full scale, while start and width come
    // from the shown view.
    const int64_t offset = own.YOffset, vfs = std::max<int64_t>(own.Vfs, 1), hh = h;
    const int32_t *counts = D().Spectra[std::size_t(slot)].data();
    const int start = view.Start;
    // Spans of the step outline, written straight into the image (end points excluded).
    auto hspan = [&](int x0, int x1, int y, QRgb c) {
        if (y < 0 || y >= h || x0 == x1)
            return;
        // For example, x0 = 5 and x1 = 9 fill 5..8, and x0 = 9 and x1 = 5 fill 6..9.
        const int lo = x0 < x1 ? x0 : x1 + 1, hi = x0 < x1 ? x1 - 1 : x0; // inclusive, x1 excluded
        QRgb *row = Row(y);
        for (int x = std::max(lo, 0), e = std::min(hi, w - 1); x <= e; ++x)
            row[x] = c;
    };
    auto vspan = [&](int x, int y0, int y1, QRgb c) {
        if (x < 0 || x >= w || y0 == y1)
            return;
        const int lo = y0 < y1 ? y0 : y1 + 1, hi = y0 < y1 ? y1 - 1 : y0; // inclusive, y1 excluded
        for (int y = std::max(lo, 0), e = std::min(hi, h - 1); y <= e; ++y)
            Row(y)[x] = c;
    };
    for (int i = 0; i < n; ++i) {
        if (State.StopDraw == 1)
            break;
        // For example, xs = 0.5 and i = 3 give trunc(2.5) = 2.
        const int x = int(float(i) * xs + 1.0f); // truncation toward zero
        const int ch = start + i;
        const int32_t count = (ch >= 0 && ch < hal::MaxChannels) ? counts[ch] : 0;
        // The same arithmetic as LinearRow with top H - 1, computed inline.
        int64_t row = linear ? (hh - 1) - ((int64_t(count) - offset) * hh) / vfs : LogRow(count);
        // A point above the top either raises the linear full scale or is held at the top row.
        if (row < top) {
            // The automatic full scale is a linear-view setting: a logarithmic view holds the
            // point at the top instead of cutting the trace on every repaint.
            if (linear && setup.AutoScale == 1) {
                // The step is raised by one, but not past 34. The loop stops and the whole trace
                // is drawn again on the next call, since RedrawAll is set.
                D().VfsStep = std::min(D().VfsStep + 1, 34);
                D().RedrawAll = 1;
                D().FullScale = VfsAt(D(), D().VfsStep);
                D().Views[std::size_t(slot)].Vfs = int32_t(std::trunc(D().FullScale));
                if (Hooks.ScaleRaised)
                    Hooks.ScaleRaised();
                break;
            }
            row = top;
        }
        // Points below the bottom are drawn on the bottom row.
        row = std::min<int64_t>(row, bottom);
        QRgb colour = traceColour;
        // Negative counts are drawn in blue one row under the bottom, apart from the valid range.
        if (count < 0) {
            row = bottom + 1;
            colour = Blue;
        }
        const int r = int(row);
        // Step outline: a horizontal span at the previous row up to this x, then a vertical span
        // to this row. The +2 and +1 offsets match the dot mode.
        if (lineMode) {
            if (i == 0) {
                SetPixel(x + 2, r + 1, colour);
            } else {
                const int px = xs_[std::size_t(i - 1)] + 2, py = ys_[std::size_t(i - 1)] + 1;
                hspan(px, x + 2, py, colour);
                vspan(x + 2, py, r + 1, colour);
            }
        } else {
            SetPixel(x + 2, r + 1, colour);
            // With fewer than 512 channels, each point is a 2 x 2 dot so it stays visible.
            if (n < 512) {
                SetPixel(x + 2, r + 2, colour);
                SetPixel(x + 3, r + 1, colour);
                SetPixel(x + 3, r + 2, colour);
            }
        }
        // Stored on every drawn channel, including clamped and negative ones, for the next
        // channel's span.
        xs_[std::size_t(i)] = x;
        ys_[std::size_t(i)] = r;
    }
    // Cleared after every pass, so a stop request cuts only the draw in progress.
    State.StopDraw = 0;
}

void TSpcRenderer::ForgetTrace(int slot)
{
    slot = Slot(slot);
    // Zeroing both arrays makes the next line-mode draw start from zeroed previous points.
    TraceX[std::size_t(slot)].fill(0);
    TraceY[std::size_t(slot)].fill(0);
}

// ---- ROI and marks -------------------------------------------------------------------------

void TSpcRenderer::DrawROIFill(int slot)
{
    // ROI 0 is never drawn, and an ROI whose high channel is 0 or less is skipped. Each channel
    // from max(low, start) to min(high, last channel) is drawn from its point down to h - 2.
    Touch();
    slot = Slot(slot);
    const hal::SlotSettings &s = D().Slots[std::size_t(slot)];
    if (s.RoiDisplay == 0)
        return;
    const ViewParams &view = Shown();
    const ViewParams &own = D().Views[std::size_t(slot)];
    const int h = H(), w = W();
    const float xs = State.XScale;
    // When channels are wider than one pixel, each one is filled as a rectangle; otherwise it gets
    // one vertical line.
    const bool filled = xs > 1.0f;
    PenDotted = false;
    for (int r = 1; r < hal::RoiCount; ++r) {
        if (s.RoiHigh[std::size_t(r)] <= 0)
            continue;
        const QRgb c = PaletteColour(s.RoiColor[std::size_t(r)]);
        PenColour = c;
        const int first = std::max<int>(s.RoiLow[std::size_t(r)], view.Start);
        const int last = std::min<int>(s.RoiHigh[std::size_t(r)], hal::MaxChannels - 1);
        for (int k = first; k <= last; ++k) {
            const int x = int(std::trunc(float(k - view.Start) * xs + 1.0f));
            if (x < 0)
                continue;
            // Channels whose column reaches the right edge end that ROI, since later channels lie
            // further right.
            if (x + 2 >= w)
                break;
            const int32_t count = CountAt(slot, k);
            // The row rule here uses top h, as for marks, with the slot's own view.
            const int64_t raw = LinearView() ? LinearRow(h, count, own) : LogRow(count);
            const int row = ClampInt(raw, State.TopY, State.BottomY);
            if (filled)
                FillRect(x + 2, row + 2, int(std::trunc(float(x) + 3.0f + xs)), h - 2, c);
            else
                Line(x + 2, row + 2, x + 2, h - 2);
        }
    }
}

void TSpcRenderer::DrawRoiStartMark()
{
    Touch();
    const int slot = Slot(D().CurSlot);
    const hal::SlotSettings &s = D().Slots[std::size_t(slot)];
    const int roi = s.CurrentRoi;
    // Only a current ROI numbered 1 or higher, below RoiCount and with a nonzero low channel gets
    // a start mark.
    if (roi < 1 || roi >= hal::RoiCount)
        return;
    const int left = s.RoiLow[std::size_t(roi)];
    if (left == 0)
        return;
    const int x = int(std::trunc(float(left - Shown().Start) * State.XScale + 1.0f));
    const int64_t row = std::max<int64_t>(MarkRow(CountAt(slot, left)), State.TopY);
    // Gray on a background with any colour, silver on black.
    PenColour = (State.WindowColour & 0xFFFFFF) != 0 ? Gray : Silver;
    PenDotted = false;
    // Drawn from the point's row, held within TopY..BottomY, down to H() - 3.
    Line(x + 2, int(std::min<int64_t>(row, State.BottomY)), x + 2, H() - 3);
}

void TSpcRenderer::DrawCursor()
{
    Touch();
    const ViewParams &view = Shown();
    // Unlike the trace, no 1 is added before truncation. The tick is then drawn at column d + 3.
    const int d = int(std::trunc(float(view.Cursor - view.Start) * State.XScale));
    const int row = ClampInt(MarkRow(CountAt(Slot(D().CurSlot), view.Cursor)), State.TopY, State.BottomY);
    PenDotted = false;
    PenColour = RoleColour(Background);
    // The previous tick is erased by redrawing it in the background colour from the stored
    // position.
    Line(State.CursorTickX + 3, State.CursorTickY, State.CursorTickX + 3, State.CursorTickY - 16);
    State.CursorTickX = d;
    PenColour = RoleColour(CursorRole);
    // With less than 16 rows above the point, the tick hangs down from the top instead.
    // CursorTickY then stores TopY + 16, so the next erase covers TopY + 1..TopY + 16.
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
    // The same column rule as the cursor. Markers keep no state, so an old one disappears only
    // with a full repaint.
    const int x = int(std::trunc(float(channel - Shown().Start) * State.XScale)) + 3;
    const int row = ClampInt(MarkRow(CountAt(Slot(D().CurSlot), channel)), State.TopY, State.BottomY);
    PenDotted = false;
    PenColour = RoleColour(Overlap);
    if (row - 16 < State.TopY)
        Line(x, State.TopY, x, State.TopY + 16);
    else
        Line(x, row - 1, x, row - 16);
}

// ---- readouts on the image -----------------------------------------------------------------

void TSpcRenderer::DrawVfsReadout()
{
    // Eighteen spaces are drawn first to clear a longer previous text.
    const QRgb text = IsDarkColour(State.WindowColour) ? 0xFFFFFFFF : Black;
    DrawText(10, 8, QString(18, u' '), text);
    DrawText(10, 8, VfsText(Shown(), D().McaSetup.VerticalScroll, D().McaSetup.AutoScale, D().VfsStep, D().VfsNames), text);
}

void TSpcRenderer::DrawTimesReadout()
{
    const hal::SlotSettings &s = D().Slots[std::size_t(Slot(D().CurSlot))];
    const TimesTexts t = TimesText(s);
    const bool dark = IsDarkColour(State.WindowColour);
    // On a dark background, highlight and plain text use light colours, otherwise darker ones.
    const QRgb highlight = dark ? 0xFFFFFF00 : 0xFF800000;
    const QRgb plain = dark ? 0xFFFFFFFF : Black;
    const int x0 = State.TimesX;
    // Both rows are blanked only when the basis is not live.
    if (!t.LiveBasis) {
        DrawText(x0, 8, QString(18, u' '), plain);
        DrawText(x0, 20, QString(18, u' '), plain);
    }
    // The first row is highlighted on a live basis, and the second row otherwise.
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
    // Without data nothing is drawn and the hook is not told.
    if (!Data)
        return;
    // Only items 2 and 5 are drawn on the image. The hook hears of every item.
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
    // The grid must come before the traces: on a log view it stores the row of count 1 that LogRow
    // uses.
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
    // Markers are drawn only when this mode is set. Slot 1 uses marker group 1, and every other
    // slot uses group 0.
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
    // The same order as RedrawBody but without the overlap trace, the ROI start mark and the
    // markers. Readout 6 moves to the closing list.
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
