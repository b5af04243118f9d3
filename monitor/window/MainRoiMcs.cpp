// MainRoiMcs.cpp - the main window: the ROI-MCS window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

#include <QAction>

#include <algorithm>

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
    // Page 0 takes the ROIs of the displayed slot; ROIs 1..16 that are defined are shown.
    const hal::SlotSettings &shown = ComData->Slots[std::size_t(std::clamp(ComData->CurSlot, 0, SlotCount - 1))];
    hal::TrendPageRecord &page = frmTrend->Pages[0];
    for (int n = 1; n < hal::RoiCount; ++n) {
        page.RoiLow[std::size_t(n)] = shown.RoiLow[std::size_t(n)];
        page.RoiHigh[std::size_t(n)] = shown.RoiHigh[std::size_t(n)];
        page.RoiColor[std::size_t(n)] = shown.RoiColor[std::size_t(n)];
    }
    frmTrend->Relayout = 1;
    for (int n = 0; n < hal::TrendRois; ++n) {
        const bool defined = shown.RoiHigh[std::size_t(n + 1)] > 0; // channel 0 is a valid left edge
        frmTrend->RoiHasData[0][std::size_t(n)] = defined ? 1 : 0;
        frmTrend->RoiShown[0][std::size_t(n)] = defined ? 1 : 0;
    }
    frmTrend->RedrawTrendRois();
    frmTrend->SyncTrendChecks();
    frmTrend->RedrawTrend();
    frmTrend->raise();
}

} // namespace halmon
