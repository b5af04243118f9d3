// RoiArea.h - the gross sum and net area of a ROI, shared by both programs' readouts and reports,
// the monitor's calculations and its ROI-MCS measurement: the background is estimated from the
// channels just outside the ROI, so a ROI at either edge of the memory has an area too.
//
// Only channels that hold counts take part: in a PHA spectrum words 0 and 1 hold the live and
// real times (FirstCountChannel), so a ROI is summed from channel 2 at the lowest and its outside
// channels are read within 2..8191. A ROI stored from channel 0 or 1 keeps its edges; only the
// arithmetic starts at the first count channel.
#pragma once

#include "SlotSettings.h"

#include <cstdint>

namespace hal {

struct TRoiArea {
    double Gross = 0;
    double Net = 0;
};

// The channels of ROI r (1..99) as stored, when it is set: left not negative, left <= right,
// right below 8192 and above 0.
bool RoiRange(const SlotSettings &s, int r, int32_t &left, int32_t &right);
// The part of left..right that holds counts in a spectrum whose first count channel is `first`:
// left is raised to `first`. False when no channel of the range holds a count.
bool CountedRange(int first, int32_t &left, int32_t &right);
// Gross sum and net area of the counted part of left..right of a spectrum of MaxChannels counts
// whose first count channel is `first`; both 0 when the range is not inside the memory or holds
// no count channel.
TRoiArea RangeNetArea(const int32_t *counts, int first, int32_t left, int32_t right);
// The same for ROI r of a slot, by the slot's mode; both 0 for a ROI that is not set.
TRoiArea RoiNetArea(const int32_t *counts, const SlotSettings &settings, int r);

} // namespace hal
