// SpcCanvas.cpp - pixel primitives and the shared count-to-row rules.
#include "SpcCanvas.h"

#include "CodeMaps.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace hal {

void TSpcCanvas::Touch()
{
    // bits() detaches the image when a copy of it is alive (and runs the image cache hooks), so
    // it is asked once per drawing routine, not once per pixel.
    Bits = Image.bits();
    Stride = Image.bytesPerLine();
    ImgW = Image.width();
    ImgH = Image.height();
}

void TSpcCanvas::HSpan(int y, int lo, int hi, QRgb c)
{
    if (y < 0 || y >= ImgH)
        return;
    lo = std::max(lo, 0);
    hi = std::min(hi, ImgW - 1);
    if (lo <= hi)
        std::fill(Row(y) + lo, Row(y) + hi + 1, c);
}

void TSpcCanvas::VSpan(int x, int lo, int hi, QRgb c)
{
    if (x < 0 || x >= ImgW)
        return;
    lo = std::max(lo, 0);
    hi = std::min(hi, ImgH - 1);
    if (lo > hi)
        return;
    uchar *p = Bits + qsizetype(lo) * Stride + qsizetype(x) * qsizetype(sizeof(QRgb));
    // Every pixel of a column is on its own cache line, which the background fill of a large
    // image has pushed out of the nearer caches: ask for the lines some rows ahead.
    constexpr int Ahead = 8;
    int y = lo;
    for (; y + Ahead <= hi; ++y, p += Stride) {
        __builtin_prefetch(p + Ahead * Stride, 1);
        *reinterpret_cast<QRgb *>(p) = c;
    }
    for (; y <= hi; ++y, p += Stride)
        *reinterpret_cast<QRgb *>(p) = c;
}

void TSpcCanvas::LineTo(int x1, int y1)
{
    const int x0 = PenX, y0 = PenY;
    PenX = x1;
    PenY = y1;
    const int w = ImgW, h = ImgH;
    if (y0 == y1 || x0 == x1) {
        // Axis-parallel (every line of the view): the pixels from the start up to the end
        // excluded, clipped once. A dotted pen keeps the pixels at even distance from the start.
        const bool horizontal = y0 == y1;
        const int a = horizontal ? x0 : y0, b = horizontal ? x1 : y1;
        if (a == b)
            return;
        int lo = a < b ? a : b + 1, hi = a < b ? b - 1 : a; // inclusive
        if (horizontal ? (y0 < 0 || y0 >= h) : (x0 < 0 || x0 >= w))
            return;
        lo = std::max(lo, 0);
        hi = std::min(hi, (horizontal ? w : h) - 1);
        if (!PenDotted) {
            if (horizontal)
                HSpan(y0, lo, hi, PenColour);
            else
                VSpan(x0, lo, hi, PenColour);
            return;
        }
        if ((lo - a) & 1)
            ++lo; // first pixel at an even distance from the start
        for (int v = lo; v <= hi; v += 2) {
            if (horizontal)
                Row(y0)[v] = PenColour;
            else
                Row(v)[x0] = PenColour;
        }
        return;
    }
    // Any other slope (none of the view's own lines has one): Bresenham, end point excluded.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0, i = 0;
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


void TSpcCanvas::FillRect(int left, int top, int right, int bottom, QRgb c)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Image.width());
    bottom = std::min(bottom, Image.height());
    if (left >= right || top >= bottom)
        return;
    // The C library's wide-character fill stores 32-bit values with the widest stores the CPU
    // has, whatever the build's own vectorisation (-O2 builds do not vectorise a row loop), and
    // leaves the vector unit clean: QImage::fill (AVX2 in Qt) left it in a state that made the
    // plain SSE code after it run at half speed on the benchmark machine.
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    const qsizetype width = right - left;
    if (left == 0 && right == Image.width() && Stride == width * qsizetype(sizeof(QRgb))) {
        std::wmemset(reinterpret_cast<wchar_t *>(Row(top)), wchar_t(c), std::size_t(width * (bottom - top)));
        return;
    }
    for (int y = top; y < bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t *>(Row(y) + left), wchar_t(c), std::size_t(width));
}

namespace {

// The readouts' font as cell masks of the printable ASCII characters, rendered once without
// antialiasing: drawing a text is then a copy of cells in two colours, as on a bitmap.
struct GlyphCache {
    static constexpr int First = 32, Last = 126, CellH = TSpcCanvas::TextRows;
    int CellW = 7;
    std::vector<uint8_t> Masks; // (Last - First + 1) cells of CellW x CellH, 1 = ink

    GlyphCache()
    {
        QFont font(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(11);
        font.setStyleStrategy(QFont::NoAntialias);
        CellW = std::max(QFontMetrics(font).horizontalAdvance(QLatin1Char('0')), 1);
        const int count = Last - First + 1;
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
        Masks.assign(std::size_t(count * CellW * CellH), 0);
        for (int c = 0; c < count; ++c)
            for (int y = 0; y < CellH; ++y)
                for (int x = 0; x < CellW; ++x)
                    Masks[std::size_t((c * CellH + y) * CellW + x)] =
                        qRed(sheet.pixel(c * CellW + x, y)) > 127 ? 1 : 0;
    }
    const uint8_t *Cell(char32_t ch) const
    {
        if (ch < char32_t(First) || ch > char32_t(Last))
            ch = U'?';
        return &Masks[std::size_t(int(ch - char32_t(First)) * CellH * CellW)];
    }
};

const GlyphCache &Glyphs()
{
    static const GlyphCache cache; // needs the GUI application's fonts: built at the first text
    return cache;
}

} // namespace

void TSpcCanvas::DrawText(int x, int y, const QString &text, QRgb colour, QRgb bg)
{
    Touch();
    // Opaque on the background colour, so a text covers what was there.
    const GlyphCache &g = Glyphs();
    const int w = Image.width(), h = Image.height();
    const int y0 = std::max(y, 0), y1 = std::min(y + GlyphCache::CellH, h); // rows drawn, y1 excluded
    int cx = x;
    for (const QChar ch : text) {
        const uint8_t *cell = g.Cell(ch.unicode());
        const int x0 = std::max(cx, 0), x1 = std::min(cx + g.CellW, w);
        for (int py = y0; py < y1; ++py) {
            const uint8_t *mask = cell + (py - y) * g.CellW;
            QRgb *row = Row(py);
            for (int px = x0; px < x1; ++px)
                row[px] = mask[px - cx] ? colour : bg;
        }
        cx += g.CellW;
        if (cx >= w)
            break;
    }
}

bool IsDarkColour(QRgb c)
{
    switch (c & 0xFFFFFF) {
    case 0x000000: case 0x800000: case 0xFF0000: case 0x008000: case 0x808000:
    case 0x000080: case 0x800080: case 0x008080: case 0x808080: case 0x0000FF:
        return true;
    default:
        return false;
    }
}

int64_t TruncClamped(double value)
{
    if (std::isnan(value))
        return 0;
    return int64_t(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

int64_t LogRow(int32_t count, int32_t oneLevel, int h, double ln10, double y)
{
    if (count == 1)
        return oneLevel;
    return h - TruncClamped(LogScale(count, 0.0, ln10 > 0 ? ln10 : std::log(10.0), y));
}

namespace {
constexpr int64_t KnownNot = INT64_MIN; // TruncClamped never gives it
} // namespace

int64_t TLogDepths::Depth(int32_t count, double ln10, double y)
{
    if (count <= 0 || count >= Remembered || std::isnan(y) || std::isnan(ln10))
        return TruncClamped(LogScale(count, 0.0, ln10, y));
    if (Known.empty() || ln10 != Ln10 || y != Y) {
        Known.assign(std::size_t(Remembered), KnownNot);
        Ln10 = ln10;
        Y = y;
    }
    int64_t &depth = Known[std::size_t(count)];
    if (depth == KnownNot)
        depth = TruncClamped(LogScale(count, 0.0, ln10, y));
    return depth;
}

int32_t LogOneLevel(int h, int decades)
{
    const double g = double(h / std::max(decades, 1));
    return int32_t(h - (h - TruncClamped(h - 0.3 * g)) / 2);
}

void DrawLinearDivisions(TSpcCanvas &canvas, int divisions, QRgb colour)
{
    canvas.Touch();
    const int h = canvas.H(), w = canvas.W();
    const int div = std::max(divisions, 1);
    const int g = h / div;
    canvas.PenColour = colour;
    canvas.PenDotted = true;
    for (int i = 0; i < div; ++i) {
        const int y = int(std::trunc(double(h) - double(i) * g));
        if (i > 0)
            canvas.Line(0, y, w, y);
        for (int t = 1; t <= 9; ++t) {
            const int ty = y - int(std::trunc(g * (t * 0.1)));
            canvas.Line(0, ty, 8, ty);
        }
    }
    canvas.PenDotted = false;
}

void DrawLogDecades(TSpcCanvas &canvas, int decades, QRgb colour)
{
    canvas.Touch();
    const int h = canvas.H(), w = canvas.W();
    const int dec = std::max(decades, 1);
    const double g = double(h / dec);
    static const double ticks[] = {0.3, 0.477, 0.6, 0.69, 0.778, 0.845, 0.903, 0.954};
    canvas.PenColour = colour;
    canvas.PenDotted = true;
    for (int i = 0; i < dec; ++i) {
        const double m = h - g * i;
        if (i > 0)
            canvas.Line(0, int(std::trunc(m)), w, int(std::trunc(m)));
        for (double k : ticks) {
            const int y = int(std::trunc(m - g * k));
            canvas.Line(0, y, 8, y);
        }
    }
    canvas.PenDotted = false;
}

int32_t DrawMarkTick(TSpcCanvas &canvas, int x, int row, int top, QRgb colour)
{
    canvas.Touch();
    canvas.PenDotted = false;
    canvas.PenColour = colour;
    if (row - 16 < top) {
        canvas.Line(x, top, x, top + 16);
        return top + 16;
    }
    canvas.Line(x, row - 1, x, row - 16);
    return row;
}

} // namespace hal
