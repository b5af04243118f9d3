// SetCmntUnit.cpp - the file comment dialog.
#include "SetCmntUnit.h"

#include "DialogButtons.h"
#include "EncodedLengthLimit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hal {

namespace {
// The limit counts encoded bytes, not characters, so a comment of characters that take several
// bytes each stops sooner than the label's 63.
constexpr int MaxCommentBytes = 63; // the comment field's bytes before its NUL
}

TSetCmntDlg::TSetCmntDlg(std::span<SlotSettings> records, const int32_t *curSlot, QWidget *parent)
    : QDialog(parent), Records(records), CurSlot(curSlot)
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
    LimitEncodedLength(Edit1, MaxCommentBytes);
    Edit1->setMinimumWidth(320);
    v->addWidget(Edit1);
    const OkCancelButtons buttons = AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TSetCmntDlg::showEvent(QShowEvent *event)
{
    // The edit is reloaded from the record before every show, so reopening the dialog drops text
    // left from a cancel and picks up a CurSlot that changed meanwhile.
    FormShow();
    QDialog::showEvent(event);
}

SlotSettings &TSetCmntDlg::Record() const
{
    // A given CurSlot takes precedence over Slot. The slot is clamped into the records, so with 16
    // records a slot of 20 edits record 15 and -1 edits record 0.
    const int slot = CurSlot ? *CurSlot : Slot;
    return Records[std::size_t(std::clamp(slot, 0, int(Records.size()) - 1))];
}

void TSetCmntDlg::FormShow() { Edit1->setText(QString::fromStdString(GetText(Record().Comment))); }

void TSetCmntDlg::OKBtnClick()
{
    // Accepted is set before accept() so a caller that checks it after the dialog closes already
    // sees 1.
    Accepted = 1;
    // The comment field holds 63 bytes of UTF-8 and its NUL; SetText cuts at a character boundary.
    SetText(Record().Comment, Edit1->text().toStdString());
    accept();
}

void TSetCmntDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace hal
