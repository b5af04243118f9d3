// About.cpp - the about box.
#include "About.h"
#include "PanelFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal {

TAboutBox::TAboutBox(QWidget *parent, const AboutBoxOptions &options) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(options.ObjectName));
    if (options.StaysOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    // The outer layout holds the panel and then the button row; with FixedSize its SetFixedSize
    // constraint keeps the dialog at the layout's size hint, so it cannot be resized.
    auto *v = new QVBoxLayout(this);
    if (options.FixedSize)
        v->setSizeConstraint(QLayout::SetFixedSize);
    auto *panel = new PanelFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *p = new QVBoxLayout(panel);
    // Returns nullptr for a null or empty name without creating a label, so the matching member
    // stays nullptr and later code must test it; labels are added to the panel in call order.
    auto label = [panel, p](const char *name) -> QLabel * {
        if (!name || !*name)
            return nullptr;
        auto *l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        p->addWidget(l);
        return l;
    };
    ProductName = label(options.Product);
    Version = label(options.Version);
    lblDate = label(options.Date);
    lblWinVers = label(options.System);
    Label3 = label(options.Note);
    // The note line only exists when its option names it, so word wrap is set only then.
    if (Label3)
        Label3->setWordWrap(true);
    lblVODOZID = label(options.LinkVersion);
    lblMENSURA = label(options.CalcVersion);
    lblSONDAR = label(options.PingVersion);
    v->addWidget(panel);
    auto *h = new QHBoxLayout;
    // The stretches on both sides centre the OK button.
    h->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    h->addWidget(OKButton);
    h->addStretch(1);
    v->addLayout(h);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

} // namespace hal
