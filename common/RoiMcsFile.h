// RoiMcsFile.h - the ROI-MCS data file (*.RMC): a text file with one line per measurement step and
// one column per ROI. Lines end with CR LF; the reader accepts LF too.
//
//   ROIMCS DATA
//   Start:YYYY/MM/DD hh:mm:ss
//   Preset:<preset> , Measure of number:<count> , Data mode:NET|GROSS
//   <ROI>
//   kk,llll - rrrr          one line per ROI 1..16 that exists, in increasing number
//   No.,k,k,...             the ROI numbers of the columns
//   ssss,v,v,...            one line per step, from step 0
//
// The reader renumbers the ROIs 1..n in file order (the numbers written are not used).
#pragma once

#include "CodeMaps.h"
#include "TrendPageRecord.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hal {

// Lines 1 to the "No." line for the page's start, preset, count, data mode and ROIs 1..16.
QByteArray RoiMcsHeaderText(const TrendPageRecord &page);
// The line of step s (with its line end): the step number, then the value of every ROI of the
// page that exists. `values` holds one value per ROI index 0..15.
QByteArray RoiMcsStepLine(const TrendPageRecord &page, int step, const int32_t *values);

struct RoiMcsData {
    DateTimeParts Start;
    int Preset = 0, Count = 0;    // Count: the data lines read (at most TrendMaxSteps)
    int RoiMode = 1;              // 0 only for the exact text "NET"
    int Rois = 0;                 // columns 0..Rois-1
    std::array<int16_t, TrendRois> RoiLow{}, RoiHigh{};
    std::vector<std::array<int32_t, TrendRois>> Rows;
};

enum class RoiMcsReadStatus { Ok, NotRoiMcsFile };

struct RoiMcsReadResult {
    RoiMcsReadStatus Status = RoiMcsReadStatus::NotRoiMcsFile;
    std::string Reason;
    RoiMcsData Data;
};

// Parses a file image. A file must start with the "ROIMCS DATA" line and carry its "No." line
// within lines 5 to 21 (16 ROI lines at most); values that do not fit an int32 read as 0. A last
// step line without its line end (a write cut short) is not read.
RoiMcsReadResult DecodeRoiMcsFile(const QByteArray &bytes);
// Reads and parses the data file at `path`; a file that cannot be opened (a folder, a FIFO or a
// device of that name is not opened) is refused with the reason.
RoiMcsReadResult ReadRoiMcsFile(const QString &path);

// Reads the window settings file ROIMCS.INF at `path` into `page`; false, `page` unchanged, when
// it cannot be opened or holds fewer than its 1024 bytes, with the reason in `why` when given.
bool ReadRoiMcsSettingsFile(const QString &path, TrendPageRecord &page, QString *why = nullptr);

} // namespace hal
