// PanelFrame.h - a panel frame whose border is drawn whole at any screen scale.
#pragma once

#include <QFrame>

namespace hal {

// A styled panel (the bevel around a dialog's fields, a gauge's frame) that draws its one-pixel
// border as four filled strips along its edges. The style's own panel line lies half a pixel
// outside the frame on a desktop scaled by a fraction (144 dpi is 1.5 device pixels to a pixel),
// so there it lost its top and left (or bottom and right) edge; filled strips cover the outermost
// device pixels of every edge at any scale.
class PanelFrame : public QFrame {
public:
    explicit PanelFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hal
