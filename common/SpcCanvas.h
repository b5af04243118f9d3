// SpcCanvas.h - the pixel primitives of the spectrum windows' plots, drawn straight into an
// off-screen RGB32 image the way the original drawing surface drew: a line "from A to B" sets A
// and excludes B; a filled rectangle excludes its right and bottom edges; a dotted pen sets every
// other pixel, starting with the first. Everything is clipped to the image. Texts are drawn
// opaque from a fixed cell font, so a readout covers what was under it.
//
// Also the count-to-row rule both windows share for logarithmic views, every real-to-integer
// conversion clamped first, and the contrast rule of the readouts.
#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace hal {

class TSpcCanvas {
public:
    explicit TSpcCanvas(QImage &image) : Image(image) {}
    TSpcCanvas(const TSpcCanvas &) = delete;
    TSpcCanvas &operator=(const TSpcCanvas &) = delete;

    QRgb PenColour = 0;
    bool PenDotted = false;
    // Rows of one line of text: DrawText at row y draws rows y .. y + TextRows - 1 and no other.
    static constexpr int TextRows = 14;

    // Takes the image's pixels and size; every drawing routine calls it first (bits() detaches a
    // shared image, so it is not asked per pixel).
    void Touch();
    int W() const { return ImgW; }
    int H() const { return ImgH; }
    QRgb *Row(int y) { return reinterpret_cast<QRgb *>(Bits + qsizetype(y) * Stride); }

    void SetPixel(int x, int y, QRgb c)
    {
        if (x < 0 || y < 0 || x >= ImgW || y >= ImgH)
            return;
        Row(y)[x] = c;
    }
    // Runs of one row or one column, lo .. hi inclusive in either order of drawing, clipped once.
    void HSpan(int y, int lo, int hi, QRgb c);
    void VSpan(int x, int lo, int hi, QRgb c);
    void MoveTo(int x, int y)
    {
        PenX = x;
        PenY = y;
    }
    void LineTo(int x, int y);
    void Line(int x0, int y0, int x1, int y1)
    {
        MoveTo(x0, y0);
        LineTo(x1, y1);
    }
    void FillRect(int left, int top, int right, int bottom, QRgb c);
    // Printable ASCII in the readouts' cell font, each cell opaque on `bg`.
    void DrawText(int x, int y, const QString &text, QRgb colour, QRgb bg);

private:
    QImage &Image;
    uchar *Bits = nullptr;
    qsizetype Stride = 0;
    int ImgW = 0, ImgH = 0;
    int PenX = 0, PenY = 0;
};

// The contrast rule: black, maroon, red, green, olive, navy, purple, teal, gray and blue are
// dark; text on them is white, on any other colour black.
bool IsDarkColour(QRgb colour);

// A real number as an integer: truncated toward zero after holding it within the int32 range
// (a NaN gives 0).
int64_t TruncClamped(double value);

// The logarithmic count-to-row rule: a count of 1 at `oneLevel`, any other count at
// h - trunc(log10(count) * y), a count of 0 or below at h.
int64_t LogRow(int32_t count, int32_t oneLevel, int h, double ln10, double y);

// trunc(log10(count) * y) as LogRow takes it from the count, remembered per count below 32768 for
// the last y and ln10 given: a trace asks for the same few thousand counts channel after channel,
// and the logarithm is the dearest step of its drawing. Gives exactly what it remembers for.
class TLogDepths {
public:
    int64_t Depth(int32_t count, double ln10, double y);

private:
    static constexpr int32_t Remembered = 32768;
    double Ln10 = 0, Y = 0;
    std::vector<int64_t> Known; // per count; KnownNot where not yet asked
};

// The row of a count of 1 in a logarithmic view of height h showing `decades` decades (at least
// one): about 0.15 decade above the bottom.
int32_t LogOneLevel(int h, int decades);

// Grid lines in `colour` without the baseline, dotted: a linear grid's division lines (h div
// divisions apart) with the ticks of their tenths; a logarithmic grid's decade lines (h div
// decades apart) with the ticks at 0.3, 0.477, ... 0.954 of each decade.
void DrawLinearDivisions(TSpcCanvas &canvas, int divisions, QRgb colour);
void DrawLogDecades(TSpcCanvas &canvas, int decades, QRgb colour);

// The tick of the cursor or a marker at column x over the point at `row` (held within top ..):
// 16 pixels above the point, or from `top` down when the point is nearer the top than that.
// Returns the row the cursor remembers to erase the tick: the point's row, or top + 16.
int32_t DrawMarkTick(TSpcCanvas &canvas, int x, int row, int top, QRgb colour);

} // namespace hal
