// Reports.h - the texts of the monitor's reports, without widgets or printer: the count listing
// and the ROI report written through the page engine, the tab-separated count report for the
// clipboard and the "[ MCA Setup Information ]" page. The main window gathers a TReportSource for
// the displayed slot and hands the engine its printer; tests hand it a recording sink.
//
// Texts from files and comments are placed into the lines as they are, never used as formats.
#pragma once

#include "CodeMaps.h"
#include "PrintPage.h"
#include "RoiArea.h"
#include "SlotSettings.h"

#include <QString>
#include <cstdint>

namespace halmon {

// What a report reads of one slot.
struct TReportSource {
    int Slot = 1;
    const int32_t *Counts = nullptr;           // hal::MaxChannels counts; 0 live time, 1 real time
    const hal::SlotSettings *Settings = nullptr; // the slot's record
    int32_t SetupPresetTime = 0;               // the instrument's preset time (McaSetup)
    QString DataFileName;                      // the spectrum file last read
    hal::DateTimeParts Now;                    // the report time
};

// The ROI areas are shared with the controller.
using hal::TRoiArea;
using hal::RoiNetArea;

// "FDD" for slot 0, "Calc" for slot 5, "Mem" for slot 6, else `numberFormat` of the slot number
// ("MCA#%2d" in the reports, "#%2d" in the set-up report).
QString SlotLabel(int slot, const char *numberFormat = "MCA#%2d");
// (real - live) x 100 / real truncated; 0 when the real time is 0.
int32_t DeadTimePercent(const int32_t *counts);
// The multiple of 10 at or below `lch`: the first channel of the first listing row.
inline int32_t FirstRowChannel(int32_t lch) { return lch - lch % 10; }
// The count listing of channels lch..hch (lch >= 0, hch <= 8191): the header on every page, rows
// of ten channels, channels of the first row below lch blank.
void PrintCountList(hal::TPrintPage &page, const TReportSource &source, int32_t lch, int32_t hch);
// The ROI report of ROIs first..last (1..99); ROIs that are not set (RoiRange) are skipped. Returns
// false (and prints nothing) when the numbers are outside 1..99.
bool PrintROIPage(hal::TPrintPage &page, const TReportSource &source, int first, int last);
// The tab-separated count report of channels lch..hch as put on the clipboard.
QString CountsText(const TReportSource &source, int32_t lch, int32_t hch);
// The set-up report of one slot.
void PrintMCASetup(hal::TPrintPage &page, int slot, const hal::SlotSettings &settings, const hal::DateTimeParts &now);

} // namespace halmon
