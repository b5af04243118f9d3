// CpyTextDataDlg.cpp - the channel-range dialog.
#include "CpyTextDataDlg.h"
#include "DialogButtons.h"
#include "PanelFrame.h"

#include "NumericEditGuard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace hal {

namespace {

// "%d" of a field: the leading integer; false when the text starts with no number.
bool LeadingInt(const QString &text, int32_t &value)
{
    const QString t = text.trimmed();
    // Scans an optional sign and then digits, so "12abc" gives 12 and a bare "-" gives false.
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digits = i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    if (i == digits)
        return false;
    bool ok = false;
    // toLongLong fails on a digit run too long for a long long, which leaves the value unchanged.
    const qlonglong v = t.left(i).toLongLong(&ok);
    if (!ok)
        return false;
    // The clamp keeps the value within int32_t before narrowing.
    value = int32_t(std::clamp<qlonglong>(v, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

TfrmCopyTextData::TfrmCopyTextData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopyTextData"));
    setWindowTitle(QStringLiteral("Copy Text Data"));
    auto *v = new QVBoxLayout(this);
    Bevel1 = new PanelFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    auto *g = new QGridLayout(Bevel1);
    Label1 = new QLabel(QStringLiteral("Start Ch"), Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("End   Ch"), Bevel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(Bevel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(7);
    Edit2 = new QLineEdit(Bevel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(7);
    for (QLineEdit *e : {Edit1, Edit2})
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(Edit2, 1, 1);
    v->addWidget(Bevel1);
    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    // Edit2's guard is attached once with default options, while Edit1's is attached on each show
    // because it depends on AllowPoint.
    NumericEditGuard::Attach(Edit2);
}

void TfrmCopyTextData::SetSingleValue(int maxChars)
{
    // Edit2 is only hidden; OKBtnClick still parses it into EndValue.
    Label2->hide();
    Edit2->hide();
    Edit1->setMaxLength(maxChars);
}

void TfrmCopyTextData::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmCopyTextData::FormShow()
{
    Accepted = 0;
    // The first field's guard follows the caller's choice of a decimal point.
    delete Guard1;
    NumericEditOptions o;
    o.Accept = AllowPoint == 1 ? NumericEditOptions::Syntax::Decimal : NumericEditOptions::Syntax::Digits;
    Guard1 = NumericEditGuard::Attach(Edit1, o);
}

void TfrmCopyTextData::OKBtnClick()
{
    Accepted = 1;
    // The return values are ignored, so a field with no leading number leaves its value as it was;
    // a decimal such as "12.5" gives 12.
    LeadingInt(Edit1->text(), StartValue);
    LeadingInt(Edit2->text(), EndValue);
    accept();
}

void TfrmCopyTextData::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace hal
