// SilenceWatch.h - how long each instrument has gone unanswered while something waits on it (a
// job's WRITE or WAIT -1, a batch save waiting for final counts). The waiter looks now and then
// at the polling's (or the state sums') answer and turn counts; time counts towards a slot's
// silence only while its instruments are being asked, and only once a later turn to it went
// unanswered as well, so a modal question that holds the polling does not make a healthy
// instrument silent.
#pragma once

#include "ControllerInf.h"

#include <array>
#include <cstdint>

namespace halmulti {

// How long an instrument may stay silent while something waits on it, in ms.
constexpr int64_t InstrumentSilenceMs = 30000;

class TSilenceWatch {
public:
    using SlotCounts = std::array<uint64_t, SlotCount>;

    // Notes who answered since the last look at `now` (ms); `restart` starts counting afresh;
    // `asking`: the instruments were being asked since the last look.
    void Look(const SlotCounts &answers, const SlotCounts &turns, bool restart, bool asking, int64_t now);
    // Silence counted for `slot` since it last answered, in ms.
    int64_t SilentMs(int slot) const;
    bool Silent(int slot) const { return SilentMs(slot) >= InstrumentSilenceMs; }

private:
    // What was last seen of a slot: its answer and turn counts, the silence counted since it last
    // answered, and asking time not yet followed by an unanswered turn.
    struct THearing {
        uint64_t Answers = 0, Turns = 0;
        int64_t SilentMs = 0, PendingMs = 0;
    };
    std::array<THearing, SlotCount> Heard{};
    int64_t LookedAt = 0;
};

} // namespace halmulti
