// MClcMcaUnit.cpp - the factor dialog of the spectrum arithmetic.
#include "MClcMcaUnit.h"

#include "UiTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace halmon {

TMemClcMcaDlg::TMemClcMcaDlg(QWidget *parent) : TAddMEMDlg(parent)
{
    setObjectName(QStringLiteral("MemClcMcaDlg"));
    Label3 = new QLabel(UiTextOf(UiText::ArithOpen), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Label3 goes just before the inherited number edit in the inherited row and Label2 at the
    // row's end, so the number sits between the bracket texts.
    Row->insertWidget(Row->indexOf(MaskEdit1), Label3);
    Label2 = new QLabel(UiTextOf(UiText::ArithMcaClose), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Row->addWidget(Label2);
}

} // namespace halmon
