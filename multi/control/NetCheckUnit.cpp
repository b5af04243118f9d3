// NetCheckUnit.cpp - the "Check Connect" window.
#include "NetCheckUnit.h"

#include "FormScale.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace halmulti {

TfrmNetCheck::TfrmNetCheck(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNetCheck"));
    setWindowTitle(QStringLiteral("Check Connect"));
    const double scale = hal::FormScale(*this);
    auto *v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    const int margin = hal::ScaledPx(24, scale);
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(hal::ScaledPx(12, scale));
    QFont bold = font();
    bold.setBold(true);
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
    QWidget::showEvent(event);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace halmulti
