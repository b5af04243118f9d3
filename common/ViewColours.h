// ViewColours.h - the colours a spectrum window's Color Set and its repaints give its widgets.
#pragma once

#include <QRgb>

class QWidget;

namespace hal {

// Only the plot and its readouts take the view colours: the spectrum panels Panel8 and
// pnlDispChn and the list box ListBox1 the background, the channel readout labels the text
// colour of the contrast rule on it. The window's chrome (menus, status bar, group boxes, the top
// strip) keeps the desktop palette, which a palette set on the window would pass down to them.
// The widgets are found by their names, which both programs' spectrum windows share.
void ApplyViewColours(QWidget &window, QRgb background);

} // namespace hal
