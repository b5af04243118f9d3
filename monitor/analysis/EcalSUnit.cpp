// EcalSUnit.cpp - TfrmEcalS, the energy calibration table window.
#include "EcalSUnit.h"

namespace halmon {

TfrmEcalS::TfrmEcalS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEcalS"));
}

} // namespace halmon
