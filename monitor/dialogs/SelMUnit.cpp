// SelMUnit.cpp - the model question of the start-up.
#include "SelMUnit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halmon {

TfrmSelMCA::TfrmSelMCA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelMCA"));
    setWindowTitle(QStringLiteral("Select MCA"));
    // Stay on top, no border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    rgrpMCA = new QGroupBox(QStringLiteral("Select use MCA module"), this);
    rgrpMCA->setObjectName(QStringLiteral("rgrpMCA"));
    auto *group = new QVBoxLayout(rgrpMCA);
    auto *buttons = new QButtonGroup(this);
    static const char *names[4] = {"Quenta", "Quorra", "Quissa", "Quissa( + MCS)"};
    for (int i = 0; i < 4; ++i) {
        Items[i] = new QRadioButton(QString::fromLatin1(names[i]), rgrpMCA);
        // Each button's id in the group equals its index in Items, which is also the model number
        // that Selected returns.
        buttons->addButton(Items[i], i);
        group->addWidget(Items[i]);
    }
    layout->addWidget(rgrpMCA);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    layout->addWidget(btnOK);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelMCA::btnOKClick);
}

void TfrmSelMCA::SetSelected(int index)
{
    // A model outside the list (a damaged settings file) preselects the default model, so OK
    // always answers one of the four.
    if (index < 0 || index >= 4)
        index = DefaultModel;
    // Every button is set, with only the one at `index` checked. Exclusivity is lifted around each
    // setChecked so that a button can be set to false as well as to true.
    for (int i = 0; i < 4; ++i) {
        Items[i]->setAutoExclusive(false);
        Items[i]->setChecked(i == index);
        Items[i]->setAutoExclusive(true);
    }
    Items[index]->setFocus();
}

int TfrmSelMCA::Selected() const
{
    for (int i = 0; i < 4; ++i)
        if (Items[i]->isChecked())
            return i;
    // If no button is checked, for example before SetSelected has run, DefaultModel is returned.
    return DefaultModel;
}

void TfrmSelMCA::btnOKClick() { accept(); }

// Esc and other close requests end in accept(), so exec() always returns Accepted.
void TfrmSelMCA::reject() { accept(); }

} // namespace halmon
