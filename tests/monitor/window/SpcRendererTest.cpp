// SpcRendererTest.cpp - the spectrum view renderer on a fixed-size image without a window:
// background, linear and logarithmic grid rows, a count at its row in both views, full-scale
// clipping and the automatic full scale, 64-bit row arithmetic near 20M, a negative count, line
// and dot traces, ROI fill in both modes, cursor and markers, and the colour halves of the slots;
// the trace and ROI fill against a plain point-by-point drawing on a table of spectra and views.
#include "ComUnit.h"
#include "SpcRenderer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace halmon;

namespace {

// Palette entries (TComData defaults): 0 blue, 1 red, 2 fuchsia, 3 lime, 4 aqua, 5 yellow,
// 6 white, 7 black, 8 navy, 9 maroon, 10 purple, 11 green.
constexpr QRgb Lime = 0xFF00FF00, Black = 0xFF000000, Red = 0xFFFF0000, Fuchsia = 0xFFFF00FF, Aqua = 0xFF00FFFF,
               Yellow = 0xFFFFFF00, White = 0xFFFFFFFF, Navy = 0xFF000080, Maroon = 0xFF800000, Green = 0xFF008000,
               Blue = 0xFF0000FF;

// A 203 x 202 image: (W - 3) / 100 channels = 2 pixels per channel; H - 2 = 200 rows.
class Renderer : public ::testing::Test {
protected:
    TComData D;
    TSpcRenderer R{&D};

    void SetUp() override
    {
        D.SetDefaults();
        D.McaSetup.ColorIndex = {3, 7, 1, 2, 4, 5, 6, 8, 9, 10};
        D.McaSetup.LineMode = 0;
        D.McaSetup.AutoScale = 0;
        D.McaSetup.LogDecades = 6;
        D.McaSetup.RoiDisplay = 0;
        D.McaSetup.RightButtonFunc = '0';
        for (auto &s : D.Slots)
            s = D.McaSetup;
        for (auto &sp : D.Spectra)
            sp.fill(0);
        for (auto &v : D.Views)
            v = ViewParams{0, 100, 1, 1000, 50, 0, 1000.0, 5};
        D.CurSlot = 1;
        D.VfsStep = 21; // 1000
        R.Resize(203, 202);
    }

    // A full repaint after a re-initialisation (whose own pass shows no grid).
    void Draw()
    {
        D.RedrawAll = 1;
        R.RedrawBody();
        R.RedrawBody();
    }
    QRgb At(int x, int y) const { return R.Image.pixel(x, y); }
    int X(int i) const { return 2 * i + 1 + 2; } // channel i's pixel column
};

TEST_F(Renderer, BackgroundAndLinearGridRows)
{
    Draw();
    EXPECT_EQ(At(150, 60), Black);
    // Baseline solid along the bottom row (the trace's zero counts cover it from x = 3 on).
    EXPECT_EQ(At(0, 201), Red);
    EXPECT_EQ(At(1, 201), Red);
    EXPECT_EQ(At(2, 201), Red);
    // Dotted division lines at H - i * (H div 5) = 162, 122, 82, 42; every other pixel.
    for (int y : {162, 122, 82, 42}) {
        EXPECT_EQ(At(100, y), Red) << y;
        EXPECT_EQ(At(101, y), Black) << y;
    }
    // Ticks x 0..7 at y - trunc(g * t): 162 - 4 = 158 for t = 0.1.
    EXPECT_EQ(At(0, 158), Red);
    EXPECT_EQ(At(6, 158), Red);
    EXPECT_EQ(At(8, 158), Black);
    EXPECT_EQ(At(100, 158), Black);

    D.Slots[1].GridOn = 0;
    Draw();
    EXPECT_EQ(At(100, 162), Black);
    EXPECT_EQ(At(1, 201), Red); // the baseline stays
}

TEST_F(Renderer, LogGridRowsAndOneLevel)
{
    for (auto &v : D.Views)
        v.Linear = 0;
    Draw();
    // g = 202 div 6 = 33: decade lines at 169, 136, 103, 70, 37.
    for (int y : {169, 136, 103, 70, 37})
        EXPECT_EQ(At(50, y), Red) << y;
    EXPECT_EQ(At(51, 169), Black);
    // One level: H - (H - trunc(H - 0.3 g)) div 2 = 202 - (202 - 192) div 2.
    EXPECT_EQ(R.State.OneLevel, 197);
    EXPECT_EQ(R.State.BottomY, 199);
}

struct RowCase {
    int Linear;
    int32_t Vfs;
    int32_t Count;
    int ExpectedPixelY; // row + 1
};

class RendererRows : public Renderer, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RendererRows, ACountLiesAtItsRow)
{
    const RowCase c = GetParam();
    for (auto &v : D.Views) {
        v.Linear = c.Linear;
        v.Vfs = c.Vfs;
    }
    D.Spectra[1][72] = c.Count; // right of the full-scale text in the top left corner
    Draw();
    EXPECT_EQ(At(X(72), c.ExpectedPixelY), Lime);
    EXPECT_EQ(R.TraceRows(1)[72] + 1, c.ExpectedPixelY);
}

INSTANTIATE_TEST_SUITE_P(
    Views, RendererRows,
    ::testing::Values(
        RowCase{1, 1000, 0, 200},             // held at B = 199
        RowCase{1, 1000, 500, 101},           // 201 - 500 * 202 / 1000
        RowCase{1, 1000, 5000, 2},            // above full scale: held at T = 1
        RowCase{1, 20000000, 19000000, 11},   // 201 - 191: the product needs 64 bits
        RowCase{1, 20000000, 2000000000, 2},  // far above: no wrap-around
        RowCase{0, 1000, 0, 200},             // log: 0 at the bottom row
        RowCase{0, 1000, 1, 198},             // log: 1 at OneLevel
        RowCase{0, 1000, 10, 170},            // 202 - trunc(1 x 200/6)
        RowCase{0, 1000, 100, 137},           // 202 - trunc(2 x 200/6)
        RowCase{0, 1000, 2000000000, 2}),     // log above the top: held at T
    [](const auto &tp) { return "Case" + std::to_string(tp.index); });

TEST_F(Renderer, AutoScaleRaisesTheStepAndEndsTheTraceInALinearView)
{
    D.McaSetup.AutoScale = 1;
    for (int i = 0; i < 100; ++i)
        D.Spectra[1][i] = 100;
    D.Spectra[1][40] = 1500;
    D.RedrawAll = 1;
    R.RedrawBody();
    EXPECT_EQ(D.VfsStep, 22);
    EXPECT_EQ(D.Views[1].Vfs, 2000);
    EXPECT_EQ(D.RedrawAll, 1);
    EXPECT_EQ(At(X(39), 201 - 100 * 202 / 1000 + 1), Lime);
    EXPECT_EQ(At(X(41), 201 - 100 * 202 / 1000 + 1), Black); // the trace ended at channel 40

    // The next repaint draws with the larger scale.
    R.RedrawBody();
    EXPECT_EQ(At(X(40), 201 - 1500 * 202 / 2000 + 1), Lime);
    EXPECT_EQ(At(X(41), 201 - 100 * 202 / 2000 + 1), Lime);
}

TEST_F(Renderer, AutoScaleStopsAtTheLastStep)
{
    D.McaSetup.AutoScale = 1;
    D.VfsStep = 34;
    for (auto &v : D.Views)
        v.Vfs = 20000000;
    D.Spectra[1][10] = 30000000;
    Draw();
    EXPECT_EQ(D.VfsStep, 34);
    EXPECT_EQ(D.Views[1].Vfs, 20000000);
}

TEST_F(Renderer, LogViewWithAutoScaleHoldsThePointAtTheTop)
{
    D.McaSetup.AutoScale = 1;
    for (auto &v : D.Views)
        v.Linear = 0;
    D.Spectra[1][10] = 2000000000;
    D.Spectra[1][11] = 10;
    Draw();
    EXPECT_EQ(D.VfsStep, 21);
    EXPECT_EQ(D.RedrawAll, 0);
    EXPECT_EQ(At(X(10), 2), Lime);
    EXPECT_EQ(At(X(11), 170), Lime); // the trace goes on
}

TEST_F(Renderer, NegativeCountIsOneBluePointBelowTheBottom)
{
    D.Spectra[1][20] = -5;
    D.Spectra[1][21] = 500;
    Draw();
    EXPECT_EQ(At(X(20), 201), Blue);
    EXPECT_EQ(At(X(21), 101), Lime);
}

TEST_F(Renderer, DotTraceDrawsTwoByTwoDotsBelow512ChannelsAndSinglePixelsAbove)
{
    D.Spectra[1][30] = 500;
    Draw();
    EXPECT_EQ(At(X(30), 101), Lime);
    EXPECT_EQ(At(X(30) + 1, 101), Lime);
    EXPECT_EQ(At(X(30), 102), Lime);
    EXPECT_EQ(At(X(30) + 1, 102), Lime);

    for (auto &v : D.Views)
        v.Width = 1000; // X = 0.2
    D.Spectra[1][500] = 500;
    Draw();
    const int x = int(500 * 0.2f + 1.0f) + 2;
    EXPECT_EQ(At(x, 101), Lime);
    EXPECT_EQ(At(x, 102), Black);
}

TEST_F(Renderer, LineTraceIsAStepOutline)
{
    D.McaSetup.LineMode = 1;
    D.Spectra[1][30] = 500; // row 100; channels 29 and 31 at row 199 (pixel 200)
    Draw();
    // Rising: horizontal at the previous row from x(29) to x(30), then up to row 100 + 1.
    EXPECT_EQ(At(X(29) + 1, 200), Lime);
    EXPECT_EQ(At(X(30), 150), Lime);
    EXPECT_EQ(At(X(30) + 1, 101), Lime); // the next horizontal starts at the new row
    EXPECT_EQ(At(X(31), 150), Lime);  // falling edge at channel 31
    EXPECT_EQ(At(X(30) + 1, 150), Black);
}

TEST_F(Renderer, RoiFillFilledAndLineModes)
{
    D.Slots[1].RoiDisplay = 1;
    D.Slots[1].RoiLow[1] = 20;
    D.Slots[1].RoiHigh[1] = 24;
    D.Slots[1].RoiColor[1] = 11;
    for (int k = 20; k <= 24; ++k)
        D.Spectra[1][k] = 500;
    Draw();
    // X = 2 > 1: rectangles from x + 2 to x + 3 + X (exclusive), from row + 2 down to H - 2.
    const int x20 = 41;
    EXPECT_EQ(At(x20 + 2, 150), Green);
    EXPECT_EQ(At(x20 + 4, 150), Green);
    EXPECT_EQ(At(x20 + 2, 103), Green);
    EXPECT_EQ(At(x20 + 2, 199), Green);
    EXPECT_EQ(At(x20 + 2, 200), Black);
    EXPECT_EQ(At(x20 + 2, 102), Lime); // the trace dot above it
    EXPECT_EQ(At(x20, 150), Black);

    for (auto &v : D.Views)
        v.Width = 400; // X = 0.5: one line per channel
    Draw();
    const int x = int((20) * 0.5f + 1.0f);
    EXPECT_EQ(At(x + 2, 150), Green);
    EXPECT_EQ(At(x + 2, 199), Green);
    EXPECT_EQ(At(x + 2, 103), Green);

    D.Slots[1].RoiDisplay = 0;
    Draw();
    EXPECT_EQ(At(x + 2, 150), Black);
}

TEST_F(Renderer, CursorTickIsDrawnAndErasedWhenItMoves)
{
    Draw();
    // Cursor 50, count 0: row held at B = 199; tick at x = 100 + 3 from 198 up to 184.
    EXPECT_EQ(At(103, 198), Fuchsia);
    EXPECT_EQ(At(103, 184), Fuchsia);
    EXPECT_EQ(At(103, 183), Black);
    D.Views[1].Cursor = 60;
    R.DrawCursor();
    EXPECT_EQ(At(103, 190), Black);
    EXPECT_EQ(At(123, 190), Fuchsia);

    // Near the top the tick hangs down from T.
    D.Spectra[1][60] = 990;
    R.DrawCursor();
    EXPECT_EQ(At(123, 1), Fuchsia);
    EXPECT_EQ(At(123, 16), Fuchsia);
    EXPECT_EQ(R.State.CursorTickY, 17);
}

TEST_F(Renderer, MarkersOnlyInMarkerModeAndFromTheSlotsGroup)
{
    R.State.MarkerOn[1][0] = '1';
    R.State.MarkerCh[0][1] = 70;
    R.State.MarkerOn[0][1] = '1';
    R.State.MarkerCh[1][0] = 80;
    Draw();
    EXPECT_EQ(At(143, 190), Black);
    D.McaSetup.RightButtonFunc = '1';
    Draw();
    EXPECT_EQ(At(143, 198), Aqua);
    EXPECT_EQ(At(143, 184), Aqua);
    EXPECT_EQ(At(163, 190), Black); // group 0 belongs to the other slots
}

struct HalfCase {
    int Slot;
    QRgb Trace, Background, Grid;
};

class RendererHalves : public Renderer, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(RendererHalves, SlotsZeroFiveAndSixUseTheSecondColourHalf)
{
    const HalfCase c = GetParam();
    D.CurSlot = c.Slot;
    D.Spectra[std::size_t(c.Slot)][30] = 500;
    Draw();
    EXPECT_EQ(At(150, 60), c.Background);
    EXPECT_EQ(At(100, 162), c.Grid);
    EXPECT_EQ(At(X(30), 101), c.Trace);
    EXPECT_EQ(R.State.WindowColour, c.Background);
}

INSTANTIATE_TEST_SUITE_P(Slots, RendererHalves,
                         ::testing::Values(HalfCase{0, Yellow, White, Navy}, HalfCase{1, Lime, Black, Red},
                                           HalfCase{4, Lime, Black, Red}, HalfCase{5, Yellow, White, Navy},
                                           HalfCase{6, Yellow, White, Navy}),
                         [](const auto &tp) { return "Slot" + std::to_string(tp.param.Slot); });

TEST_F(Renderer, OverlapTraceInTheOverlapColourWithItsOwnScale)
{
    R.State.OverlapShown = 1;
    D.Views[7].Vfs = 2000;
    D.Spectra[7][30] = 1000;
    Draw();
    EXPECT_EQ(At(X(30), 201 - 1000 * 202 / 2000 + 1), Aqua);
}

TEST_F(Renderer, CountAtIsBoundsSafeAndDamagedScalesDoNotDivideByZero)
{
    D.Spectra[1][8191] = 7;
    EXPECT_EQ(R.CountAt(1, 8191), 7);
    EXPECT_EQ(R.CountAt(1, 8192), 0);
    EXPECT_EQ(R.CountAt(1, -1), 0);
    EXPECT_EQ(R.CountAt(8, 0), 0);
    EXPECT_EQ(R.CountAt(-1, 0), 0);

    for (auto &v : D.Views) {
        v.Vfs = 0;
        v.Start = 8150; // the view runs past the last channel
    }
    D.McaSetup.LogDecades = 0;
    D.Slots[1].ColorIndex[0] = 99; // outside the palette: drawn black
    Draw();
    for (auto &v : D.Views)
        v.Linear = 0;
    Draw();
    SUCCEED();
}

TEST_F(Renderer, DarkBackgroundsNeedLightText)
{
    for (QRgb c : {0x000000u, 0x800000u, 0xFF0000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u, 0x008080u,
                   0x808080u, 0x0000FFu})
        EXPECT_TRUE(TSpcRenderer::IsDarkColour(0xFF000000u | c)) << std::hex << c;
    for (QRgb c : {0x00FF00u, 0xFFFF00u, 0xC0C0C0u, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
        EXPECT_FALSE(TSpcRenderer::IsDarkColour(0xFF000000u | c)) << std::hex << c;
}

// ---- the trace and ROI fill against a point-by-point drawing ---------------------------------

// The view drawn channel by channel straight from the drawing rules, with bounds-checked pixels:
// the oracle for the renderer's column spans.
class PointByPoint {
public:
    PointByPoint(const TComData &d, const TDrawState &st, QImage &img) : D(d), S(st), Img(img) {}

    // Rows of the trace in the remembered form (held within T .. B, B + 1 for a negative count);
    // ends at the cut of the automatic full scale.
    std::vector<int> TraceRows(int slot) const
    {
        const ViewParams &view = D.Views[std::size_t(D.CurSlot)];
        std::vector<int> rows;
        for (int i = 0; i < view.Width; ++i) {
            const int ch = view.Start + i;
            const int32_t count = ch >= 0 && ch < hal::MaxChannels ? D.Spectra[std::size_t(slot)][std::size_t(ch)] : 0;
            int64_t row = Row(slot, count, Img.height() - 1);
            if (row < S.TopY) {
                if (view.Linear != 0 && D.McaSetup.AutoScale == 1)
                    break;
                row = S.TopY;
            }
            row = std::min<int64_t>(row, S.BottomY);
            rows.push_back(count < 0 ? S.BottomY + 1 : int(row));
        }
        return rows;
    }

    // The trace of those rows (taken before the drawing, which may raise the full scale).
    void Trace(const std::vector<int> &rows, QRgb colour)
    {
        const int n = D.Views[std::size_t(D.CurSlot)].Width;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int x = int(float(i) * S.XScale + 1.0f) + 2, y = rows[i] + 1;
            const QRgb c = rows[i] == S.BottomY + 1 ? 0xFF0000FF : colour;
            if (D.McaSetup.LineMode != 1) {
                for (int dx = 0; dx < (n < 512 ? 2 : 1); ++dx)
                    for (int dy = 0; dy < (n < 512 ? 2 : 1); ++dy)
                        Set(x + dx, y + dy, c);
            } else if (i == 0) {
                Set(x, y, c);
            } else {
                const int px = int(float(i - 1) * S.XScale + 1.0f) + 2, py = rows[i - 1] + 1;
                Line(px, py, x, py, c);
                Line(x, py, x, y, c);
            }
        }
    }

    void RoiFill(int slot)
    {
        const hal::SlotSettings &s = D.Slots[std::size_t(slot)];
        if (s.RoiDisplay == 0)
            return;
        const ViewParams &view = D.Views[std::size_t(D.CurSlot)];
        const int h = Img.height();
        for (int r = 1; r < hal::RoiCount; ++r) {
            if (s.RoiHigh[std::size_t(r)] <= 0)
                continue;
            const QRgb c = 0xFF000000u | (D.Palette[std::size_t(s.RoiColor[std::size_t(r)])] & 0xFFFFFF);
            for (int k = std::max<int>(s.RoiLow[std::size_t(r)], view.Start); k <= std::min<int>(s.RoiHigh[std::size_t(r)], 8191); ++k) {
                const int x = int(std::trunc(float(k - view.Start) * S.XScale + 1.0f));
                if (x < 0)
                    continue;
                if (x + 2 >= Img.width())
                    break;
                const int64_t raw = Row(slot, D.Spectra[std::size_t(slot)][std::size_t(k)], h);
                const int row = int(std::min<int64_t>(std::max<int64_t>(raw, S.TopY), S.BottomY));
                if (S.XScale > 1.0f) {
                    for (int yy = row + 2; yy < h - 2; ++yy)
                        for (int xx = x + 2; xx < int(std::trunc(float(x) + 3.0f + S.XScale)); ++xx)
                            Set(xx, yy, c);
                } else {
                    Line(x + 2, row + 2, x + 2, h - 2, c);
                }
            }
        }
    }

private:
    const TComData &D;
    const TDrawState &S;
    QImage &Img;

    // The count-to-row rule with `top` as the linear view's first term (H - 1 for the trace).
    int64_t Row(int slot, int32_t count, int64_t top) const
    {
        const bool linear = D.Views[std::size_t(D.CurSlot)].Linear != 0;
        if (linear) {
            const ViewParams &own = D.Views[std::size_t(slot)];
            return top - ((int64_t(count) - own.YOffset) * Img.height()) / std::max<int64_t>(own.Vfs, 1);
        }
        if (count == 1)
            return S.OneLevel;
        return Img.height() - int64_t(std::trunc(hal::LogScale(count, 0.0, D.Ln10 > 0 ? D.Ln10 : std::log(10.0), S.YScale)));
    }
    void Set(int x, int y, QRgb c)
    {
        if (x >= 0 && y >= 0 && x < Img.width() && y < Img.height())
            Img.setPixel(x, y, c);
    }
    // An axis-parallel line from (x0, y0) up to (x1, y1) excluded.
    void Line(int x0, int y0, int x1, int y1, QRgb c)
    {
        const int sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0), sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
        for (int x = x0, y = y0; x != x1 || y != y1; x += sx, y += sy)
            Set(x, y, c);
    }
};

enum class Shape { Random, Steps, Peaks, Falling };

struct SpanCase {
    const char *Name;
    int W, H, Start, Width, Linear, Vfs, YOffset, LineMode, AutoScale;
    Shape Kind;
};

void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.Name; }

class RendererSpans : public Renderer, public ::testing::WithParamInterface<SpanCase> {
protected:
    void Fill(int slot, Shape kind, int vfs, unsigned seed)
    {
        std::mt19937 rng(seed);
        auto &sp = D.Spectra[std::size_t(slot)];
        // Clipping above the full scale, and negatives with the second seed only (a trace
        // without a negative count takes another path).
        std::uniform_int_distribution<int32_t> noise(seed % 2 == 0 ? -vfs / 20 : 0, vfs + vfs / 2);
        static const int32_t levels[] = {0, 1, 2, 3, -3, 1000000000};
        for (int k = 0; k < hal::MaxChannels; ++k) {
            switch (kind) {
            case Shape::Random: sp[std::size_t(k)] = noise(rng); break;
            case Shape::Steps: {
                const int32_t l = levels[(k / 37) % 6];
                sp[std::size_t(k)] = l <= 3 && l >= 0 ? int32_t(int64_t(vfs) * l / 3) : l;
                break;
            }
            case Shape::Falling: // falling teeth: most columns' walks end at their lowest row
                sp[std::size_t(k)] = int32_t(int64_t(vfs) * ((hal::MaxChannels - k) % 16) / 16);
                break;
            case Shape::Peaks:
                sp[std::size_t(k)] = int32_t(vfs * 0.02 + vfs * 0.9 * std::exp(-0.5 * std::pow((k % 700 - 350) / 9.0, 2)));
                break;
            }
        }
        sp[std::size_t(hal::MaxChannels / 2)] = 1; // the log view's one level
    }
};

TEST_P(RendererSpans, TraceAndRoiFillMatchThePointByPointDrawing)
{
    const SpanCase c = GetParam();
    D.McaSetup.LineMode = c.LineMode;
    D.McaSetup.AutoScale = c.AutoScale;
    D.McaSetup.LogDecades = 5;
    for (auto &v : D.Views)
        v = ViewParams{c.Start, c.Width, c.Linear, c.Vfs, c.Start, c.YOffset, double(c.Vfs), 5};
    D.Slots[1].RoiDisplay = 1;
    for (int r = 1; r < hal::RoiCount; ++r)
        D.Slots[1].RoiHigh[std::size_t(r)] = 0;
    const int roiLow[] = {c.Start, c.Start + c.Width / 3, c.Start + c.Width - 40};
    for (int r = 1; r <= 3; ++r) {
        D.Slots[1].RoiLow[std::size_t(r)] = int16_t(std::clamp(roiLow[r - 1], 0, 8191));
        D.Slots[1].RoiHigh[std::size_t(r)] = int16_t(std::clamp(roiLow[r - 1] + 60, 0, 8191));
        D.Slots[1].RoiColor[std::size_t(r)] = int16_t(8 + r);
    }
    R.State.OverlapShown = 1;
    R.Resize(c.W, c.H);
    for (unsigned seed : {1u, 2u}) {
        Fill(1, c.Kind, c.Vfs, seed);
        Fill(7, c.Kind, c.Vfs / 2, seed + 10);
        D.VfsStep = 25;
        D.RedrawAll = 1;
        R.RedrawBody(); // the re-initialisation sets the scales
        for (int slot : {1, 7}) {
            const QRgb colour = R.RoleColour(slot == 7 ? TSpcRenderer::Overlap : TSpcRenderer::Trace);
            R.Image.fill(Black);
            QImage expected = R.Image.copy();
            PointByPoint ref(D, R.State, expected);
            const std::vector<int> rows = ref.TraceRows(slot);
            const int vfsStep = D.VfsStep;
            D.RedrawAll = 0;
            R.DrawSpectrum(slot);
            ref.Trace(rows, colour);
            ASSERT_EQ(R.Image, expected) << c.Name << " slot " << slot << " seed " << seed;
            for (std::size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(R.TraceRows(slot)[i], rows[i]) << c.Name << " channel " << i;
            const bool cut = int(rows.size()) < c.Width;
            EXPECT_EQ(D.VfsStep, cut ? std::min(vfsStep + 1, 34) : vfsStep) << c.Name;
            D.VfsStep = vfsStep;
            for (auto &v : D.Views)
                v.Vfs = c.Vfs;
        }
        R.Image.fill(Black);
        QImage expected = R.Image.copy();
        PointByPoint(D, R.State, expected).RoiFill(1);
        R.DrawROIFill(1);
        ASSERT_EQ(R.Image, expected) << c.Name << " ROI fill, seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, RendererSpans,
    ::testing::Values(
        // name, W, H, S, N, linear, V, O, line mode, automatic scale, spectrum
        SpanCase{"DenseRandom", 800, 500, 0, 8192, 1, 50000, 0, 1, 0, Shape::Random},
        SpanCase{"DenseSteps", 800, 500, 0, 8192, 1, 50000, 0, 1, 0, Shape::Steps},
        SpanCase{"DenseFalling", 800, 500, 0, 8192, 1, 50000, 0, 1, 0, Shape::Falling},
        SpanCase{"DensePeaksOffset", 640, 300, 100, 4000, 1, 20000, 3000, 1, 0, Shape::Peaks},
        SpanCase{"DenseLogRandom", 800, 500, 0, 8192, 0, 50000, 0, 1, 0, Shape::Random},
        SpanCase{"LogStepsNarrow", 203, 202, 50, 1000, 0, 1000, 0, 1, 0, Shape::Steps},
        SpanCase{"SparseRandom", 803, 400, 0, 100, 1, 1000, 0, 1, 0, Shape::Random},
        SpanCase{"SparseSteps", 900, 300, 4000, 300, 1, 1000, 0, 1, 0, Shape::Steps},
        SpanCase{"PastTheLastChannel", 300, 200, 8000, 512, 1, 1000, 0, 1, 0, Shape::Random},
        SpanCase{"AutoScaleCutInAColumn", 800, 500, 0, 8192, 1, 50000, 0, 1, 1, Shape::Steps},
        SpanCase{"TinyImage", 2, 3, 0, 64, 1, 1000, 0, 1, 0, Shape::Random},
        SpanCase{"SmallImage", 5, 4, 0, 200, 0, 1000, 0, 1, 0, Shape::Steps},
        SpanCase{"DotsBelow512", 600, 300, 0, 256, 1, 1000, 0, 0, 0, Shape::Random},
        SpanCase{"DotsDense", 800, 500, 0, 8192, 1, 50000, 0, 0, 0, Shape::Random}),
    [](const auto &tp) { return std::string(tp.param.Name); });

} // namespace
