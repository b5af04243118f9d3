// RoiArea.h - the gross sum and net area of a ROI, shared by both programs' readouts and reports:
// the background is estimated from the channels just outside the ROI, read within 0..8191, so a
// ROI at either edge of the memory has an area too.
#pragma once

#include "SlotSettings.h"

#include <cstdint>

namespace hal {

struct TRoiArea {
    double Gross = 0;
    double Net = 0;
};

// The channels of ROI r (1..99) when it is set: left above 0, left <= right, right below 8192.
bool RoiRange(const SlotSettings &s, int r, int32_t &left, int32_t &right);
// Gross sum and net area of ROI r of a spectrum of MaxChannels counts; both 0 for a ROI that is
// not set or whose channels are not a range inside the memory.
TRoiArea RoiNetArea(const int32_t *counts, const SlotSettings &settings, int r);

} // namespace hal
