// FormScale.cpp - 96-dpi design sizes scaled with the font.
#include "FormScale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace hal {

namespace {
constexpr double DesignFontPx = 12.0; // 9 points at 96 dpi
}

double FormScale(const QWidget &widget)
{
    const QFont font = widget.font();
    // A font set in pixels is used as it is; one set in points is converted at the widget's
    // logical dpi. 9 pt at 96 dpi gives 12 px and a scale of 1.0; at 144 dpi it gives 18 px and
    // 1.5.
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * widget.logicalDpiY() / 72.0;
    // A font whose size is unknown gives 1.0 rather than a zero scale.
    return px > 0 ? px / DesignFontPx : 1.0;
}

// Rounds to the nearest pixel: 75 px at 1.25 is 93.75, giving 94.
int ScaledPx(int px96, double scale) { return int(std::lround(px96 * scale)); }

void GrowToFitTexts(QWidget &window)
{
    // The layouts still hold the size hints of the old texts until they are told otherwise.
    for (QLayout *l : window.findChildren<QLayout *>())
        l->invalidate();
    // Activating the top layout recomputes its sizeHint from the new texts.
    if (QLayout *l = window.layout())
        l->activate();
    // expandedTo keeps the larger value of each dimension, so the window only grows.
    window.resize(window.size().expandedTo(window.sizeHint()));
}

void ReserveTextWidth(QLabel &label, std::initializer_list<QString> texts)
{
    const QFontMetrics fm(label.font());
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    // The frame is the label's width minus its contents width. It is added to the margins on both
    // sides and to the indent; a negative indent counts as none.
    const int frame = label.width() - label.contentsRect().width();
    label.setMinimumWidth(
        std::max(label.minimumWidth(), widest + frame + 2 * label.margin() + std::max(label.indent(), 0)));
}

void MoveOnScreen(QWidget &window, const QPoint &topLeft)
{
    QPoint to = topLeft;
    const QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = window.screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize frame = window.frameGeometry().size();
        // The min is taken first and the max last, so a frame wider than the area lands on its
        // left edge. With an area of x 0..1919 and a frame 400 wide, x 1700 becomes 1520.
        to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
        to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
    }
    window.move(to);
}

} // namespace hal
