// ComUnitRoiMcs.cpp - TComData: the instrument transactions of the ROI-MCS measurement. Each
// method is one link transaction under the link lock, in an exception guard, so the periodic
// reader and the measurement never interleave inside a transaction and no link error escapes.
// They touch no spectrum or record: they run on the command thread, and the window applies
// their replies.
#include "ComUnit.h"

#include "halnet.h"

namespace halmon {
namespace {

template <typename Call> int Guarded(TComData &d, Call call)
{
    if (!d.Connected)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(d.LinkMutex);
    try {
        return int(call(int16_t(d.McaNo)));
    } catch (...) {
        return TComData::RoiMcsLinkFailed;
    }
}

} // namespace

int TComData::RoiMcsStop()
{
    return Guarded(*this, [](int16_t no) { return Kivo_Pha_Stop(no); });
}

int TComData::RoiMcsKeepMemory(int keep)
{
    return Guarded(*this, [keep](int16_t no) { return Kivo_Mem_Clr_Mode(no, keep); });
}

int TComData::RoiMcsKeepTimes(int keep)
{
    return Guarded(*this, [keep](int16_t no) { return Kivo_RtLt_Clr_Mode(no, keep); });
}

int TComData::RoiMcsClearMemory()
{
    return Guarded(*this, [](int16_t no) { return Kivo_Mem_Clr(no); });
}

int TComData::RoiMcsPreset(int channels, int32_t preset, int unitFactor, int stopMode)
{
    return Guarded(*this, [&](int16_t no) {
        return Kivo_Pha_Pset(no, channels, preset, unitFactor, stopMode, ZeroGainMode);
    });
}

int TComData::RoiMcsStart()
{
    return Guarded(*this, [](int16_t no) { return Kivo_Pha_Start(no); });
}

int TComData::RoiMcsStatus(int16_t &state, int32_t &live, int32_t &real, int16_t &dead)
{
    const int r = Guarded(*this, [&](int16_t no) { return Kivo_Mca_Status(no, &live, &real, &dead); });
    if (r >= 0)
        state = int16_t(r);
    return r;
}

int TComData::RoiMcsReadBlock(int block, int32_t *words)
{
    return Guarded(*this, [&](int16_t no) { return Kivo_PHA_Read(no, block, words); });
}

void TComData::RoiMcsZeroGain(int32_t *spectrum)
{
    Guarded(*this, [&](int16_t no) { return Kivo_Zero_Gain(no, spectrum); });
}

} // namespace halmon
