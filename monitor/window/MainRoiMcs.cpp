// MainRoiMcs.cpp - the main window: the ROI-MCS window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

#include <QAction>

namespace halmon {

void TMainForm::ServeRoiMcs() { Serve("DispROIMCS", &TMainForm::DispROIMCSClick); }

void TMainForm::DispROIMCSClick()
{
    if (!frmTrend || !ComData)
        return;
    if (!frmTrend->isVisible()) {
        frmTrend->show();
        frmTrend->FormShow();
    }
    // The window takes the ROIs 1..16 of the live spectrum.
    frmTrend->LoadTrendRoiInfo(0);
    for (int n = 0; n < hal::TrendRois; ++n) {
        const bool defined = ComData->Slots[1].RoiHigh[std::size_t(n + 1)] > 0;
        frmTrend->RoiHasData[0][std::size_t(n)] = defined ? 1 : 0;
        frmTrend->RoiShown[0][std::size_t(n)] = defined ? 1 : 0;
    }
    frmTrend->SyncTrendChecks();
    frmTrend->RedrawTrend();
    frmTrend->raise();
}

} // namespace halmon
