// RoiArea.cpp - ROI gross and net areas.
#include "RoiArea.h"

#include "mensura.h"

namespace hal {

bool RoiRange(const SlotSettings &s, int r, int32_t &left, int32_t &right)
{
    if (r < 1 || r >= RoiCount)
        return false;
    left = s.RoiLow[std::size_t(r)];
    right = s.RoiHigh[std::size_t(r)];
    return left > 0 && left <= right && right < MaxChannels;
}

TRoiArea RoiNetArea(const int32_t *counts, const SlotSettings &settings, int r)
{
    TRoiArea a;
    int32_t left = 0, right = 0;
    if (!counts || !RoiRange(settings, r, left, right))
        return a;
    float gross = 0, net = 0;
    CalcAreaNet(counts, left, right, &gross, &net, nullptr);
    a.Gross = gross;
    a.Net = net;
    return a;
}

} // namespace hal
