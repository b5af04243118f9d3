// NetCheckUnit.h - TfrmNetCheck, the small "Check Connect" window shown while connects run: two
// red bold lines, centred on the screen unless that would cover the window it is told to keep
// clear of (the control window, whose lamps stay in reach while connects run).
#pragma once

#include <QRect>
#include <QWidget>

class QLabel;

namespace halmulti {

class TfrmNetCheck : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNetCheck(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr; // "Connect Check", "Wait a few second !!"

    // The screen area (a window's frame) it is not to cover when it is next shown.
    void KeepClearOf(const QRect &area) { Clear = area; }

private:
    QRect Clear;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmNetCheck *frmNetCheck;

} // namespace halmulti
