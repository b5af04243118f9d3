// RoiClearUnit.cpp - the two-choice dialog.
#include "RoiClearUnit.h"
#include "DialogButtons.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hal {

// The second choice starts checked, matching FirstChoice's initial 0. Each radio button carries a
// Tag (0 or 1) that RadioButtonClick reads.
TClearRoiDlg::TClearRoiDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ClearRoiDlg"));
    setWindowTitle(QStringLiteral("Roi Clear"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(this);
    auto *bv = new QVBoxLayout(box);
    RadioButton1 = new QRadioButton(QStringLiteral("All ROI"), box);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setProperty("Tag", 0);
    RadioButton2 = new QRadioButton(QStringLiteral("Current ROI"), box);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setProperty("Tag", 1);
    RadioButton2->setChecked(true);
    bv->addWidget(RadioButton1);
    bv->addWidget(RadioButton2);
    v->addWidget(box);
    const auto buttons = AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    for (QRadioButton *b : {RadioButton1, RadioButton2})
        connect(b, &QRadioButton::clicked, this, [this, b] { RadioButtonClick(b); });
}

void TClearRoiDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base showEvent, so the caller's caption and texts are applied, and
    // Accepted is cleared, every time the dialog is shown.
    FormShow();
    QDialog::showEvent(event);
}

void TClearRoiDlg::FormShow()
{
    Accepted = 0;
    setWindowTitle(CaptionText);
    RadioButton1->setText(FirstText);
    RadioButton2->setText(SecondText);
    // Resizing lets longer caller texts fit.
    adjustSize();
}

void TClearRoiDlg::RadioButtonClick(QRadioButton *button)
{
    // Tag 0 (the first button) sets FirstChoice to 1. Only clicks change it; showing the dialog
    // does not.
    FirstChoice = button->property("Tag").toInt() == 0 ? 1 : 0;
}

void TClearRoiDlg::OKBtnClick()
{
    Accepted = 1;
    accept();
}

void TClearRoiDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace hal
