// SetCmntUnit.cpp - the file comment dialog.
#include "SetCmntUnit.h"

#include "ComUnit.h"
#include "DialogButtons.h"
#include "EncodedLengthLimit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace halmon {

namespace {
constexpr int MaxCommentBytes = 63; // the comment field's bytes before its NUL
}

TSetCmntDlg::TSetCmntDlg(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("SetCmntDlg"));
    setWindowTitle(QStringLiteral("Set file comment"));
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("File comment (Max 63 char.)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    v->addWidget(Label1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    hal::LimitEncodedLength(Edit1, MaxCommentBytes);
    Edit1->setMinimumWidth(320);
    v->addWidget(Edit1);
    const hal::OkCancelButtons buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TSetCmntDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSetCmntDlg::FormShow()
{
    const int s = std::clamp(int(Slot), 0, SlotCount - 1);
    Edit1->setText(QString::fromStdString(hal::GetText(Data.Slots[std::size_t(s)].Comment)));
}

void TSetCmntDlg::OKBtnClick()
{
    Accepted = 1;
    // The comment field holds 63 bytes of UTF-8 and its NUL; SetText cuts at a character boundary.
    const int s = std::clamp(int(Slot), 0, SlotCount - 1);
    hal::SetText(Data.Slots[std::size_t(s)].Comment, Edit1->text().toStdString());
    accept();
}

void TSetCmntDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace halmon
