// NetCheckUnit.h - TfrmNetCheck, the small "Check Connect" window shown while connects run.
#pragma once

#include <QWidget>

namespace halmulti {

class TfrmNetCheck : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNetCheck(QWidget *parent = nullptr);
};

extern TfrmNetCheck *frmNetCheck;

} // namespace halmulti
