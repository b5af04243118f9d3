// SilenceWatch.cpp - the one rule for a silent instrument.
#include "SilenceWatch.h"

namespace halmulti {

namespace {

bool InRange(int slot) { return slot >= 0 && slot < SlotCount; }

} // namespace

// Out-of-range slots are ignored. Missed counts misses in a row, and an answer resets it. The
// fifth miss in a row makes the slot silent and returns true; a sixth returns false because the
// slot was already silent.
bool TSilenceWatch::Heard(int slot, bool answered)
{
    if (!InRange(slot))
        return false;
    const auto k = std::size_t(slot);
    const bool was = IsSilent[k];
    Missed[k] = answered ? 0 : Missed[k] + 1;
    IsSilent[k] = !answered && (was || Missed[k] >= CommandAttempts);
    return IsSilent[k] && !was;
}

void TSilenceWatch::Lost(int slot)
{
    if (InRange(slot))
        IsSilent[std::size_t(slot)] = true;
}

void TSilenceWatch::Reset(int slot)
{
    if (!InRange(slot))
        return;
    Missed[std::size_t(slot)] = 0;
    IsSilent[std::size_t(slot)] = false;
}

bool TSilenceWatch::Silent(int slot) const { return InRange(slot) && IsSilent[std::size_t(slot)]; }

} // namespace halmulti
