// TrendUnit.cpp - TfrmTrend, the ROI-MCS monitor window.
#include "TrendUnit.h"

namespace halmon {

TfrmTrend::TfrmTrend(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrend"));
}

} // namespace halmon
