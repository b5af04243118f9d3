// FormScale.h - sizes a design gives in pixels at 96 dpi, scaled with the font, so that a window
// laid out in fixed positions grows with a larger font or a screen of more dots per inch, and no
// text is cut.
#pragma once

#include <initializer_list>

class QLabel;
class QPoint;
class QString;
class QWidget;

namespace hal {

// How much larger than the design a widget's font is: its size in pixels over the 12 pixels of
// the desktop's 9-point font at 96 dpi.
double FormScale(const QWidget &widget);

// A 96-dpi size in pixels at `scale`.
int ScaledPx(int px96, double scale);

// Widens (or heightens) a laid-out window whose texts just changed to what its layout now asks
// for; it never shrinks it.
void GrowToFitTexts(QWidget &window);

// Keeps room in a readout label for the widest of the texts it can show, so that a layout sized
// for its texts does not cut a longer value later (a count of more digits, another mode name).
// A larger minimum width already set is kept.
void ReserveTextWidth(QLabel &label, std::initializer_list<QString> texts);

// Moves a shown window's frame to `topLeft`, shifted left and up as far as needed (never past
// the area's top-left) for the whole frame to lie within the available area of the screen at
// that point: a window opened beside another near the screen's edge stays whole.
void MoveOnScreen(QWidget &window, const QPoint &topLeft);

} // namespace hal
