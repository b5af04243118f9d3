// JobconUnit.cpp - TJobconForm, the job window: the main window hands it its texts before each showing.
#include "JobconUnit.h"

namespace halmon {

TJobconForm::TJobconForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobconForm"));
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
}

} // namespace halmon
