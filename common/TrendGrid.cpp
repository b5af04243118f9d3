// TrendGrid.cpp - the trend plot's grid (see TrendGrid.h).
#include "TrendGrid.h"

#include "SpcCanvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hal {

// Linear: the bottom row, where the base line lies. Logarithmic: LogOneLevel with the decades held
// to the same 1..11 as DrawTrendGrid, so the row lines up with the drawn grid.
int TrendOneRow(int height, bool linear, int decades)
{
    return linear ? height - 1 : int(LogOneLevel(height, std::clamp(decades, 1, 11)));
}

void DrawTrendGrid(QImage &image, bool linear, int decades, const QColor &colour)
{
    const int H = image.height(), W = image.width();
    decades = std::clamp(decades, 1, 11);
    QPainter g(&image);
    g.setPen(QPen(colour, 1, Qt::SolidLine));
    g.drawLine(0, H - 1, W, H - 1);
    QPen dotted(colour, 1, Qt::DotLine);
    if (!linear) {
        // Rows per decade, rounded down: a 300-row image with 6 decades gives 50, and decade i
        // starts at row 300 - 50i. Rows lost to the rounding stay empty at the top. Decade 0
        // starts at row H, just under the image, so its dotted line is skipped and the solid base
        // line stands for it.
        const int d = H / decades;
        static const double f[] = {0.3, 0.477, 0.6, 0.69, 0.778, 0.845, 0.903, 0.954};
        for (int i = 0; i < decades; ++i) {
            const int y0 = H - i * d;
            g.setPen(dotted);
            if (i > 0)
                g.drawLine(0, y0, W, y0);
            g.setPen(QPen(colour));
            for (double v : f)
                g.drawLine(0, int(y0 - v * d), 8, int(y0 - v * d));
        }
    } else {
        const int d = H / 5;
        for (int i = 0; i < 5; ++i) {
            const int y0 = int(std::trunc(H - double(i) * d));
            g.setPen(dotted);
            if (i > 0)
                g.drawLine(0, y0, W, y0);
            g.setPen(QPen(colour));
            for (int t = 1; t <= 9; ++t) {
                // With d = 60, the ticks lie 6, 12 ... 54 rows above each band's base.
                const int y = y0 - int(std::trunc(t * 0.1 * d));
                g.drawLine(0, y, 8, y);
            }
        }
    }
}

} // namespace hal
