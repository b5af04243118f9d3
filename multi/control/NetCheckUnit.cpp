// NetCheckUnit.cpp - the "Check Connect" window.
#include "NetCheckUnit.h"

#include "FormScale.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace halmulti {

// Only a title bar is shown: CustomizeWindowHint with WindowTitleHint alone gives no close,
// minimise or maximise buttons.
TfrmNetCheck::TfrmNetCheck(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNetCheck"));
    setWindowTitle(QStringLiteral("Check Connect"));
    const double scale = hal::FormScale(*this);
    auto *v = new QVBoxLayout(this);
    // The window is held at the layout's size, so the two labels and the scaled margins decide its
    // size.
    v->setSizeConstraint(QLayout::SetFixedSize);
    const int margin = hal::ScaledPx(24, scale);
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(hal::ScaledPx(12, scale));
    QFont bold = font();
    bold.setBold(true);
    // Makes one centred, bold, red label and adds it to the layout. The captured references are
    // only used while the constructor runs.
    auto label = [this, v, &bold](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(pal);
        v->addWidget(l);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Connect Check"));
    Label2 = label("Label2", QStringLiteral("Wait a few second !!"));
}

void TfrmNetCheck::showEvent(QShowEvent *event)
{
    // Runs on every show, so an area passed to KeepClearOf before the next show is honoured then.
    QWidget::showEvent(event);
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect screenArea = s->availableGeometry();
    // The frame's size: the title bar counts when it is to stay off another window.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    QRect place(QPoint(), size);
    place.moveCenter(screenArea.center());
    // A default, invalid Clear means there is nothing to avoid, and the window stays centred on
    // the screen.
    if (Clear.isValid() && place.intersects(Clear)) {
        // Beside the window, level with its middle: right, else left, else below, else above.
        const int gap = 8;
        // Example: Clear spans x 100..499 and y 200..399, and the size is 200x100. Then level y is
        // 300 - 50 = 250, and the first spot is at x 500 + 8 = 508.
        const QPoint level(0, Clear.center().y() - size.height() / 2);
        const QPoint spots[] = {
            QPoint(Clear.right() + 1 + gap, level.y()),
            QPoint(Clear.left() - gap - size.width(), level.y()),
            QPoint(Clear.center().x() - size.width() / 2, Clear.bottom() + 1 + gap),
            QPoint(Clear.center().x() - size.width() / 2, Clear.top() - gap - size.height()),
        };
        // The first spot that lies wholly inside the available area wins. If none fits, the
        // centred place is kept even though it overlaps Clear.
        for (const QPoint &spot : spots) {
            const QRect r(spot, size);
            if (screenArea.contains(r)) {
                place = r;
                break;
            }
        }
    }
    // move() places the frame.
    move(place.topLeft());
}

} // namespace halmulti
