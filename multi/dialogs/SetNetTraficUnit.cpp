// SetNetTraficUnit.cpp - the network traffic dialog.
#include "SetNetTraficUnit.h"

#include "DialogButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace halmulti {

TSetNetTraficDlg::TSetNetTraficDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetNetTraficDlg"));
    setWindowTitle(QStringLiteral("Net Trafic設定"));
    auto *v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Network trafic :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmbNetTrafic = new QComboBox(this);
    cmbNetTrafic->setObjectName(QStringLiteral("cmbNetTrafic"));
    cmbNetTrafic->setToolTip(QStringLiteral("Net work error of time"));
    // The entries as users of the instruments know them, the two "4"s included.
    cmbNetTrafic->addItems({QStringLiteral("1: Slowest"), QStringLiteral("2: Slower"), QStringLiteral("3: Slow"),
                            QStringLiteral("4: Middle"), QStringLiteral("4: Fast"), QStringLiteral("5: Faster"),
                            QStringLiteral("6: Fastest")});
    // AdjustToContents sizes the box to its widest entry, so no label is cut.
    cmbNetTrafic->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label3->setBuddy(cmbNetTrafic);
    row->addWidget(Label3);
    row->addWidget(cmbNetTrafic);
    v->addLayout(row);
    // AddOkCancelRow builds the button row into the layout and returns both buttons, kept here for
    // the click handlers.
    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TSetNetTraficDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so every showing starts with Accepted cleared and an OK
    // from an earlier showing is not read as this one's.
    FormShow();
    QDialog::showEvent(event);
}

void TSetNetTraficDlg::FormShow() { Accepted = 0; }

void TSetNetTraficDlg::OKBtnClick()
{
    // Accepted is set before accept() so a caller checking it once the dialog has closed sees 1.
    Accepted = 1;
    accept();
}

void TSetNetTraficDlg::CancelBtnClick()
{
    // Accepted is set to 0 again, so a cancel after an earlier OK in the same showing is not read
    // as accepted.
    Accepted = 0;
    reject();
}

} // namespace halmulti
