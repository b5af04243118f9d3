// DialogButtons.h - the OK and cancel buttons at the foot of the programs' dialogs: a row
// pushed to the right, OK the default button, each wired to the dialog's own handler.
#pragma once

#include <QPushButton>
#include <QString>

class QBoxLayout;
class QDialog;

namespace hal {

struct OkCancelButtons {
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

OkCancelButtons AddOkCancelRow(QDialog *dialog, QBoxLayout *layout);

// The row wired to the dialog's OKBtnClick and CancelBtnClick.
template <class Dialog> OkCancelButtons AddOkCancelRow(Dialog *dialog, QBoxLayout *layout)
{
    OkCancelButtons b = AddOkCancelRow(static_cast<QDialog *>(dialog), layout);
    QObject::connect(b.OKBtn, &QPushButton::clicked, dialog, &Dialog::OKBtnClick);
    QObject::connect(b.CancelBtn, &QPushButton::clicked, dialog, &Dialog::CancelBtnClick);
    return b;
}

} // namespace hal
