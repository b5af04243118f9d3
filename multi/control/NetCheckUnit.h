// NetCheckUnit.h - TfrmNetCheck, the small "Check Connect" window shown while connects run: two
// red bold lines, centred on the screen, no code of its own.
#pragma once

#include <QWidget>

class QLabel;

namespace halmulti {

class TfrmNetCheck : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNetCheck(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr; // "Connect Check", "Wait a few second !!"

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmNetCheck *frmNetCheck;

} // namespace halmulti
