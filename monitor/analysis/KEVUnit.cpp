// KEVUnit.cpp - the energy unit dialog.
#include "KEVUnit.h"

#include "ComUnit.h"
#include "DialogButtons.h"
#include "Win.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

TfrmKev::TfrmKev(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("frmKev"));
    setWindowTitle(QStringLiteral("Set energy unit"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Display energy unit"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addWidget(Label1);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // Three required letters, blanks shown as spaces, so hasAcceptableInput stays false until all
    // three are typed.
    MaskEdit1->setInputMask(QStringLiteral("AAA; "));
    QFont bold = MaskEdit1->font();
    bold.setBold(true);
    MaskEdit1->setFont(bold);
    MaskEdit1->setMinimumWidth(60);
    row->addWidget(MaskEdit1);
    v->addLayout(row);
    const hal::OkCancelButtons buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TfrmKev::FormShow()
{
    // Each opening shows the current unit of McaSetup and clears Accepted.
    MaskEdit1->setText(QString::fromStdString(hal::GetText(Data.McaSetup.EnergyUnit)));
    Accepted = 0;
}

void TfrmKev::OKBtnClick()
{
    // Incomplete input beeps and keeps the dialog open.
    if (!MaskEdit1->hasAcceptableInput()) {
        win::MessageBeep(0);
        return;
    }
    Accepted = 1;
    // Accepted must be 1 before FormCloseQuery, which stores the unit only then.
    FormCloseQuery();
    accept();
}

void TfrmKev::CancelBtnClick()
{
    // Cancel leaves the stored unit untouched.
    Accepted = 0;
    reject();
}

void TfrmKev::FormCloseQuery()
{
    if (Accepted == 1)
        hal::SetText(Data.McaSetup.EnergyUnit, MaskEdit1->text().toStdString());
}

} // namespace halmon
