// TrendPlot.cpp - TfrmTrend: page defaults, the view range and cursor, the full repaint, the
// curves, grids and labels on the off-screen picture.
#include "TrendUnit.h"

#include "ComUnit.h"
#include "Forms.h"
#include "SpcRenderer.h"
#include "TrendGrid.h"
#include "UiTexts.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

namespace halmon {
namespace {

constexpr int BackgroundRole = 1, GridRole = 2, CursorRole = 3; // Colors entries; MEM page + 5

} // namespace

// Maps a palette index to an opaque colour: the index is clamped into the palette, so too-high or
// negative indexes take the last or first entry, and the alpha byte is forced to full. With no
// ComData the result is black.
QRgb TfrmTrend::PaletteColour(int index) const
{
    if (!ComData)
        return qRgb(0, 0, 0);
    const auto i = std::size_t(std::clamp(index, 0, int(ComData->Palette.size()) - 1));
    return QRgb(0xFF000000u | uint32_t(ComData->Palette[i]));
}

void TfrmTrend::SetTrendDefaults(int page)
{
    // Any page number other than 1 is treated as the monitor page 0.
    page = page == 1 ? 1 : 0;
    Pages[std::size_t(page)] = hal::TrendDefaults(ComData ? hal::GetText(ComData->McaSetup.Signature) : std::string());
    LoadTrendRoiInfo(page);
    // 17 is the low end of the 17..34 range that the plotting and scale code clamps VfsIndex to.
    VfsIndex = 17;
    // A VerticalScale of 99 selects the log view (InitTrendView sets Linear to 0 for it), and then
    // the full scale is counted in decades, starting at 6.
    FullScale = Pages[std::size_t(page)].VerticalScale == 99 ? 6 : Pages[std::size_t(page)].VerticalScale;
    // The picture is sized to the paint box here; RedrawTrend recreates it whenever the box size
    // no longer matches.
    Image1 = QImage(SPCPntBox->size(), QImage::Format_RGB32);
}

void TfrmTrend::InitTrendView()
{
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    // The cursor starts in the middle of the recorded points, e.g. step 50 of 100.
    CursorStep = p.Points / 2;
    ViewStart = 0;
    // Kept at least 1 so the pixel-per-step divisions in the plot and cursor code never divide by
    // zero, even on a page with no points.
    ViewWidth = std::max<int32_t>(p.Points, 1);
    Linear = p.VerticalScale != 99 ? 1 : 0;
    KeepCursorInRange();
    for (int item = 0; item <= 9; ++item)
        ShowTrendLabel(item);
}

void TfrmTrend::KeepCursorInRange()
{
    // The check is inclusive of ViewStart + ViewWidth. A cursor outside the view is moved to the
    // view's centre.
    if (CursorStep < ViewStart || CursorStep > ViewStart + ViewWidth)
        CursorStep = ViewStart + ViewWidth / 2;
}

namespace {

// Centres a window of the given width on the cursor, then shifts it left so that it does not run
// past the last point. Example: 100 points, width 32, cursor 95 gives start 79; 79 + 32 exceeds
// 100, so start becomes 68.
void PlaceRange(int32_t &start, int32_t width, int32_t cursor, int32_t points)
{
    start = std::max(cursor - width / 2, 0);
    if (points < start + width)
        start = std::max(points - width, 0);
}

} // namespace

void TfrmTrend::ExpandTrendRange()
{
    // Halves only while wider than 16, so zooming in stops near 16 steps (an odd 17 would end at
    // 8).
    if (ViewWidth > 16)
        ViewWidth /= 2;
    PlaceRange(ViewStart, ViewWidth, CursorStep, Pages[std::size_t(CurrentPage)].Points);
}

void TfrmTrend::CompressTrendRange()
{
    // Doubles only while the doubled width still fits in the page's points.
    if (Pages[std::size_t(CurrentPage)].Points >= 2 * ViewWidth)
        ViewWidth *= 2;
    PlaceRange(ViewStart, ViewWidth, CursorStep, Pages[std::size_t(CurrentPage)].Points);
}

void TfrmTrend::MoveTrendCursorLeft(int32_t target)
{
    // The target is clamped at step 0. The view scrolls only when the cursor leaves its left edge,
    // and then it re-centres the cursor with a full redraw.
    CursorStep = std::max(target, 0);
    if (CursorStep < ViewStart) {
        ViewStart = std::max(CursorStep - ViewWidth / 2, 0);
        ShowTrendLabel(0);
        Relayout = 1;
        RedrawTrend();
    }
    ShowTrendLabel(10);
    DrawTrendCursor();
}

void TfrmTrend::MoveTrendCursorRight(int32_t target)
{
    const int32_t points = Pages[std::size_t(CurrentPage)].Points;
    // The target is clamped into 0..points-1. Example: 100 points, width 32, start 0, target 40.
    // The cursor is past step 31, so start becomes 40 - 16 = 24.
    CursorStep = std::max(std::min(target, points - 1), 0);
    if (CursorStep > ViewStart + ViewWidth - 1) {
        if (points < ViewStart + ViewWidth)
            ViewStart = points - ViewWidth;
        else
            ViewStart = CursorStep - ViewWidth / 2;
        // This keeps the window's end inside the data, and the following max keeps the start at 0
        // or more when the page has fewer points than the view width.
        if (ViewStart + ViewWidth > points - 1)
            ViewStart = points - ViewWidth;
        ViewStart = std::max(ViewStart, 0);
        ShowTrendLabel(0);
        Relayout = 1;
        RedrawTrend();
    }
    ShowTrendLabel(10);
    DrawTrendCursor();
}

int32_t TfrmTrend::TrendValue(int r, int32_t step) const
{
    // Out-of-range ROI or step indexes read as 0, so a view reaching past the stored series plots
    // zeros.
    if (r < 0 || r >= hal::TrendRois || step < 0 || step >= TrendSeriesLength)
        return 0;
    return RoiMcsSeries[std::size_t(CurrentPage)][std::size_t(r)][std::size_t(step)];
}

void TfrmTrend::Blit() { SPCPntBox->update(); }

void TfrmTrend::DrawTrendFrame()
{
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    // The MEM page's colour roles sit 5 entries after the monitor page's in Colors.
    const int shift = CurrentPage == 1 ? 5 : 0;
    const QRgb bg = PaletteColour(p.Colors[std::size_t(BackgroundRole + shift)]);
    QPalette pal = pnlDispChn->palette();
    pal.setColor(QPalette::Window, QColor(bg));
    // Text on the channel panel is white on a dark background and black otherwise, so it stays
    // readable.
    const QColor text = TSpcRenderer::IsDarkColour(bg) ? Qt::white : Qt::black;
    pal.setColor(QPalette::WindowText, text);
    pnlDispChn->setPalette(pal);
    for (QLabel *l : {StrtChnLbl, CursCaption, ChnLbl, CntLbl, EndChnLbl})
        l->setPalette(pal);
    // Filling the whole picture wipes all curves, the cursor and the VFS text; callers draw those
    // again afterwards.
    Image1.fill(bg);
}

void TfrmTrend::DrawGrid()
{
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    const int shift = CurrentPage == 1 ? 5 : 0;
    // OneRow is computed even when the grid is off, because PlotTrendRoi places log-mode values of
    // exactly 1 on that row.
    OneRow = hal::TrendOneRow(Image1.height(), Linear != 0, p.LogDecades);
    if (p.GridOn != 1)
        return;
    hal::DrawTrendGrid(Image1, Linear != 0, p.LogDecades, QColor(PaletteColour(p.Colors[std::size_t(GridRole + shift)])));
}

void TfrmTrend::RedrawTrend()
{
    // A box smaller than 4 pixels has no room for the 3-pixel margins used below, so nothing is
    // drawn.
    if (!SPCPntBox || SPCPntBox->width() < 4 || SPCPntBox->height() < 4)
        return;
    if (Image1.size() != SPCPntBox->size())
        Image1 = QImage(SPCPntBox->size(), QImage::Format_RGB32);
    Relayout = 1;
    // Ready is forced on only for the frame pass, so the frame, scales and grid appear even before
    // the form is ready; curves and labels still need the real flag.
    const bool wasReady = Ready;
    Ready = 1;
    PlotTrendRoi(-1); // frame, scales and grid
    Ready = wasReady;
    if (Ready) {
        for (int r = 0; r < hal::TrendRois; ++r)
            if (RoiHasData[std::size_t(CurrentPage)][std::size_t(r)] == 1 &&
                RoiShown[std::size_t(CurrentPage)][std::size_t(r)]) {
                PlotTrendRoi(r);
                if (Relayout == 1) { // the automatic scale grew: start over with it
                    Relayout = 1;
                    PlotTrendRoi(-1);
                    // Setting r to -1 restarts the loop at ROI 0 after the frame is rebuilt at the
                    // larger scale. The restart ends because PlotTrendRoi stops raising VfsIndex
                    // at 34.
                    r = -1;
                }
            }
    }
    ShowTrendLabel(10);
    // The frame pass refilled the picture, so there is no old cursor line left to erase.
    LastCursorX = -1;
    DrawTrendCursor();
    // The VFS caption is drawn after the curves so that it lies on top of them.
    ShowTrendLabel(2);
    Blit();
}

// With r below 0, only the layout work runs: frame, scale, grid and range labels, and only when
// Relayout is set. A valid r also draws that ROI's curve over the visible steps.
void TfrmTrend::PlotTrendRoi(int r)
{
    if (!Ready || Image1.isNull())
        return;
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    const int H = Image1.height(), W = Image1.width();
    if (Relayout == 1) {
        Relayout = 0;
        DrawTrendFrame();
        if (Linear)
            FullScale = ComData ? ComData->VfsTable[std::size_t(std::clamp(VfsIndex, 17, 34))] : 50;
        else
            FullScale = std::clamp<int>(p.LogDecades, 1, 11);
        // The rows per unit of full scale use integer division. Example: a 302-pixel-high picture
        // at 6 decades gives 300 / 6 = 50 rows per decade.
        YScale = float((H - 2) / FullScale);
        TopRow = 1;
        BottomRow = H - 3;
        // Pixels per step. Example: 603 pixels wide and 300 steps gives 2.0. Stride is the number
        // of steps per pixel, never less than 1.
        XScale = ViewWidth > 0 ? float(double(W - 3) / ViewWidth) : 1.0f;
        Stride = std::max(1, int(1 / XScale));
        DrawGrid();
        ShowTrendLabel(0);
    }
    if (r < 0 || r >= hal::TrendRois)
        return;
    QPainter g(&Image1);
    const bool lines = p.LineMode == '1';
    g.setPen(QPen(QColor(PaletteColour(p.RoiColor[std::size_t(r + 1)])), 1, lines ? Qt::SolidLine : Qt::DotLine));
    bool first = true;
    QPoint prev;
    for (int32_t i = 0; i < ViewWidth; ++i) {
        const int x = int(std::trunc(i * XScale + 1));
        const int32_t v = TrendValue(r, ViewStart + i);
        int y;
        if (Linear) {
            y = int(H - 1 - std::trunc(double(v) * YScale));
        } else if (v == 1) {
            y = OneRow;
        } else {
            // In log mode a value's row is H minus log10(v) times the rows per decade. Zero and
            // negative values map to row H, which the clamp below moves to BottomRow.
            const double ly = v <= 0 ? 0.0 : std::log(double(v)) / std::log(10.0) * YScale;
            y = int(H - std::trunc(ly));
        }
        if (y < TopRow) {
            // With auto scale in linear mode, the first point above the top raises the full scale
            // one step and abandons this curve. Relayout tells RedrawTrend to rebuild the frame
            // and plot all curves again.
            if (p.AutoScale == 1 && Linear) {
                if (VfsIndex < 34) {
                    ++VfsIndex;
                    Relayout = 1;
                    return;
                }
            }
            y = TopRow;
        }
        if (y > BottomRow)
            y = BottomRow;
        // In dot mode each point is a single pixel, or a 2x2 block when fewer than 512 steps are
        // shown.
        if (!lines) {
            g.drawPoint(x + 2, y + 1);
            if (ViewWidth < 512) {
                g.drawPoint(x + 2, y + 2);
                g.drawPoint(x + 3, y + 1);
                g.drawPoint(x + 3, y + 2);
            }
        } else if (first) {
            g.drawPoint(x + 2, y + 1);
        } else {
            // Line mode draws a staircase: flat at the previous value up to the new x, then
            // straight up or down to the new value.
            g.drawLine(prev.x() + 2, prev.y() + 1, x + 2, prev.y() + 1);
            g.drawLine(x + 2, prev.y() + 1, x + 2, y + 1);
        }
        first = false;
        prev = QPoint(x, y);
    }
    // This holds the last visible point of the curve. With an empty view it stays the default
    // QPoint.
    LastPoint[std::size_t(r)] = prev;
}

void TfrmTrend::DrawTrendCursor()
{
    if (!Ready || Image1.isNull())
        return;
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    const int shift = CurrentPage == 1 ? 5 : 0;
    const int W = Image1.width(), H = Image1.height();
    // The cursor column is the step's offset in the view times the same pixel-per-step ratio the
    // curves use, drawn 3 pixels in from the left edge.
    const int x = int(std::trunc(double(CursorStep - ViewStart) * (double(W - 3) / std::max(ViewWidth, 1))));
    QPainter g(&Image1);
    // The previous cursor line is removed by redrawing it in the page's background colour.
    if (LastCursorX >= 0) {
        g.setPen(QColor(PaletteColour(p.Colors[std::size_t(BackgroundRole + shift)])));
        g.drawLine(LastCursorX + 3, 2, LastCursorX + 3, H - 3);
    }
    g.setPen(QColor(PaletteColour(p.Colors[std::size_t(CursorRole + shift)])));
    g.drawLine(x + 3, 2, x + 3, H - 3);
    LastCursorX = x;
    Blit();
}

void TfrmTrend::ShowTrendLabel(int item)
{
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    // Item 0 sets the view range labels, 2 draws the VFS caption into the picture, 6 to 9 set the
    // tool bar readouts, and 10 sets the cursor step and its value for the selected ROI; other
    // items do nothing.
    switch (item) {
    case 0:
        StrtChnLbl->setText(QString::number(ViewStart));
        EndChnLbl->setText(QString::number(ViewStart + ViewWidth - 1));
        break;
    case 2: {
        if (Image1.isNull() || !ComData)
            break;
        QPainter g(&Image1);
        const int shift = CurrentPage == 1 ? 5 : 0;
        const QRgb bg = PaletteColour(p.Colors[std::size_t(BackgroundRole + shift)]);
        g.setPen(TSpcRenderer::IsDarkColour(bg) ? Qt::white : Qt::black);
        const int vfs = std::clamp(VfsIndex, 17, 34);
        const QString text = !Linear ? QStringLiteral("VFS : LOG")
                             : p.AutoScale == 1
                                 ? QStringLiteral("VFS : %1(AUTO)").arg(QLatin1String(ComData->VfsNames[vfs - 17]))
                                 : QStringLiteral("VFS : %1").arg(QLatin1String(ComData->VfsNames[vfs - 17]));
        g.drawText(10, 8 + g.fontMetrics().ascent(), text);
        break;
    }
    case 6: lblPreset->setText(QString::number(p.Preset)); break;
    case 7: lblStop->setText(UiTextOf(p.StopMode != 0 ? UiText::LiveText : UiText::RealText)); break;
    case 8: lblROIMode->setText(p.RoiMode != 0 ? QStringLiteral("GROSS") : QStringLiteral("NET")); break;
    case 9: lblAllMeasCnt->setText(QString::number(p.Count)); break;
    case 10:
        CntLbl->setText(QString::number(TrendValue(SelectedIndex, CursorStep)));
        ChnLbl->setText(QString::number(CursorStep));
        break;
    default: break;
    }
}

void TfrmTrend::ShowSelectedRoi()
{
    const hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    const int roi = std::clamp<int>(p.SelectedRoi, 1, hal::TrendRois);
    const QRgb c = PaletteColour(p.RoiColor[std::size_t(roi)]);
    QPalette pal = lblSPCNum->palette();
    pal.setColor(QPalette::Window, QColor(c));
    // Text turns white or black only for the colours listed; any other ROI colour keeps the
    // label's current text colour.
    switch (c & 0xFFFFFF) {
    case 0x800000: case 0xFF0000: case 0x008000: case 0x808000: case 0x00FF00:
    case 0x000080: case 0x800080: case 0x008080: case 0x0000FF: case 0xFF00FF:
        pal.setColor(QPalette::WindowText, Qt::white);
        break;
    case 0xFFFF00: case 0x808080: case 0xC0C0C0: case 0x00FFFF: case 0xFFFFFF:
        pal.setColor(QPalette::WindowText, Qt::black);
        break;
    default: break;
    }
    lblSPCNum->setPalette(pal);
    // The number shown comes from SelectedIndex, not from the page's SelectedRoi field.
    lblSPCNum->setText(QString::number(SelectedIndex + 1));
}

} // namespace halmon
