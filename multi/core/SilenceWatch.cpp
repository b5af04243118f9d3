// SilenceWatch.cpp - the silence counted per instrument while something waits on it.
#include "SilenceWatch.h"

#include <algorithm>

namespace halmulti {

void TSilenceWatch::Look(const SlotCounts &answers, const SlotCounts &turns, bool restart, bool asking, int64_t now)
{
    const int64_t span = restart ? 0 : std::max<int64_t>(now - LookedAt, 0);
    LookedAt = now;
    for (std::size_t k = 0; k < Heard.size(); ++k) {
        THearing &h = Heard[k];
        if (restart || answers[k] != h.Answers) {
            h = THearing{answers[k], turns[k], 0, 0};
            continue;
        }
        if (asking)
            h.PendingMs += span;
        if (turns[k] != h.Turns) {
            h.Turns = turns[k];
            h.SilentMs += h.PendingMs;
            h.PendingMs = 0;
        }
    }
}

int64_t TSilenceWatch::SilentMs(int slot) const
{
    return slot >= 0 && slot < SlotCount ? Heard[std::size_t(slot)].SilentMs : 0;
}

} // namespace halmulti
