// TrendGrid.h - the grid of the ROI-MCS trend plot, also drawn by the controller's work window:
// a solid base line on the bottom row, dotted lines between decades (logarithmic) or between the
// five bands (linear), and 8-pixel ticks inside each decade or band.
#pragma once

#include <QColor>

class QImage;

namespace hal {

// The row a count of 1 takes on a logarithmic plot of `height` rows with `decades` decades
// (1..11, clamped): about 0.15 decade above the bottom; height - 1 on a linear plot.
int TrendOneRow(int height, bool linear, int decades);

// Draws the grid over the whole image in `colour`; `decades` is clamped to 1..11.
void DrawTrendGrid(QImage &image, bool linear, int decades, const QColor &colour);

} // namespace hal
