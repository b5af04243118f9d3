// AddMemUnit.cpp - the constant dialog of the spectrum arithmetic.
#include "AddMemUnit.h"

#include "CalcUnit.h"
#include "DialogButtons.h"
#include "NumericEditGuard.h"
#include "UiTexts.h"
#include "Win.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

// A modal dialog asking for the operator and integer of "MEM = MEM op k": a label, an operator
// list and an edit of at most 8 signed-decimal characters, above an OK/Cancel row. FormShow resets
// the dialog before each showing. OKBtnClick only checks the text with LeadingInteger and discards
// the number. The caller reads Accepted and the two controls after the modal run and parses the
// text again.
TAddMEMDlg::TAddMEMDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddMEMDlg"));
    setWindowTitle(QStringLiteral("Addition Constant"));
    auto *v = new QVBoxLayout(this);
    Row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("MEM = MEM"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Row->addWidget(Label1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The caller casts the selected index straight to ArithOp, so the order of these four items
    // must follow that enum.
    ComboBox1->addItems({UiTextOf(UiText::ArithPlus), UiTextOf(UiText::ArithMinus), QStringLiteral("×"), QStringLiteral("÷")});
    Row->addWidget(ComboBox1);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setMaxLength(8);
    MaskEdit1->setMinimumWidth(90);
    hal::NumericEditOptions o;
    o.Accept = hal::NumericEditOptions::Syntax::SignedDecimal;
    hal::NumericEditGuard::Attach(MaskEdit1, o);
    Row->addWidget(MaskEdit1);
    v->addLayout(Row);
    const hal::OkCancelButtons buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TAddMEMDlg::FormShow()
{
    Accepted = 0;
    ComboBox1->setCurrentIndex(0);
}

void TAddMEMDlg::OKBtnClick()
{
    int32_t k = 0;
    // The parsed value is not kept here; the check only stops OK while the text has no leading
    // digits, such as "" or "-".
    if (!LeadingInteger(MaskEdit1->text(), k)) {
        win::MessageBeep(0);
        MaskEdit1->setFocus();
        return;
    }
    // Set before accept() so the caller, reading Accepted after the modal run, sees 1 only on this
    // path.
    Accepted = 1;
    accept();
}

void TAddMEMDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace halmon
