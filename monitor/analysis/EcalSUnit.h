// EcalSUnit.h - TfrmEcalS, the energy calibration table window.
#pragma once

#include <QDialog>

namespace halmon {

class TfrmEcalS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalS(QWidget *parent = nullptr);
};

} // namespace halmon
