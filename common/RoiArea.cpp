// RoiArea.cpp - ROI gross and net areas.
#include "RoiArea.h"

#include "mensura.h"

#include <algorithm>

namespace hal {

bool RoiRange(const SlotSettings &s, int r, int32_t &left, int32_t &right)
{
    if (r < 1 || r >= RoiCount)
        return false;
    left = s.RoiLow[std::size_t(r)];
    right = s.RoiHigh[std::size_t(r)];
    // Channel 0 is a valid left edge; a ROI whose right edge is 0 is not defined.
    return left >= 0 && right >= 1 && left <= right && right < MaxChannels;
}

bool CountedRange(int first, int32_t &left, int32_t &right)
{
    left = std::max<int32_t>(left, first);
    return left <= right;
}

TRoiArea RangeNetArea(const int32_t *counts, int first, int32_t left, int32_t right)
{
    TRoiArea a;
    if (!counts || left < 0 || right >= MaxChannels || !CountedRange(first, left, right))
        return a;
    float gross = 0, net = 0; // left as they are by a range the library refuses
    CalcAreaNetFrom(counts, first, left, right, &gross, &net, nullptr);
    a.Gross = gross;
    a.Net = net;
    return a;
}

TRoiArea RoiNetArea(const int32_t *counts, const SlotSettings &settings, int r)
{
    int32_t left = 0, right = 0;
    if (!RoiRange(settings, r, left, right))
        return {};
    return RangeNetArea(counts, FirstCountChannel(settings), left, right);
}

} // namespace hal
