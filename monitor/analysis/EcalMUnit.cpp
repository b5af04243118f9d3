// EcalMUnit.cpp - TfrmEcalM, the manual energy calibration window.
#include "EcalMUnit.h"

namespace halmon {

TfrmEcalM::TfrmEcalM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEcalM"));
}

} // namespace halmon
