// EcalMUnit.h - TfrmEcalM, the manual energy calibration window.
#pragma once

#include <QDialog>

namespace halmon {

class TfrmEcalM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalM(QWidget *parent = nullptr);
};

} // namespace halmon
