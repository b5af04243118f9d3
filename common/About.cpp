// About.cpp - the about box.
#include "About.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    auto *v = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *p = new QVBoxLayout(panel);
    auto label = [panel, p](const char *name) {
        auto *l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        p->addWidget(l);
        return l;
    };
    ProductName = label("ProductName");
    Version = label("Version");
    lblDate = label("lblDate");
    lblWinVers = label("lblWinVers");
    Label3 = label("Label3");
    Label3->setWordWrap(true);
    lblVODOZID = label("lblVODOZID");
    lblMENSURA = label("lblMENSURA");
    lblSONDAR = label("lblSONDAR");
    v->addWidget(panel);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    h->addWidget(OKButton);
    h->addStretch(1);
    v->addLayout(h);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

} // namespace halmon
