// PanelFrame.cpp - a panel frame whose border is drawn whole at any screen scale.
#include "PanelFrame.h"

#include <QPainter>

namespace hal {

PanelFrame::PanelFrame(QWidget *parent) : QFrame(parent)
{
    // The shape keeps the frame's width for the contents margins; the border is ours.
    setFrameShape(QFrame::StyledPanel);
}

void PanelFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The desktop style's frame line: the window colour, darkened.
    const QColor line = palette().color(QPalette::Window).darker(130);
    const qreal w = width(), h = height();
    p.fillRect(QRectF(0, 0, w, 1), line);
    p.fillRect(QRectF(0, h - 1, w, 1), line);
    p.fillRect(QRectF(0, 0, 1, h), line);
    p.fillRect(QRectF(w - 1, 0, 1, h), line);
}

} // namespace hal
