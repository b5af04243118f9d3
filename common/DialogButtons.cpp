// DialogButtons.cpp - the OK and cancel row of the dialogs.
#include "DialogButtons.h"

#include "SharedTexts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>

namespace hal {

OkCancelButtons AddOkCancelRow(QDialog *dialog, QBoxLayout *layout)
{
    auto *h = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge.
    h->addStretch(1);
    OkCancelButtons b;
    b.OKBtn = new QPushButton(QStringLiteral("OK"), dialog);
    b.OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is triggered by Enter.
    b.OKBtn->setDefault(true);
    // The buttons are not connected here; the template overload connects them to the dialog's
    // handlers.
    b.CancelBtn = new QPushButton(SharedTextOf(SharedText::CancelButton), dialog);
    b.CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    h->addWidget(b.OKBtn);
    h->addWidget(b.CancelBtn);
    layout->addLayout(h);
    return b;
}

} // namespace hal
